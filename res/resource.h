// Ids of Quillfen's resources, controls and commands.
#pragma once

#define IDD_ABOUT 100
#define IDS_ABOUT_MENU 101
#define IDD_MAIN 102
#define IDI_APP 128

#define IDC_FOLDER 1002
#define IDC_BROWSE 1003
#define IDC_TYPE_ZIP 1004
#define IDC_TYPE_DLLEXE 1005
#define IDC_VERSION 1006

#define ID_SYS_ABOUT 0x0010

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
