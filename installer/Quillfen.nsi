; Quillfen's setup: installs for the current user alone, without elevation,
; into %LOCALAPPDATA%\Programs\Quillfen: the three programs and the user
; guide, two Start-menu shortcuts, Explorer's verbs (written by
; filecrcw.exe --register itself) and the entry under Installed apps.
; Installing over an installed copy upgrades it in place; /S runs silently.
;
; makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0.1 -DSTAGE=folder -DICON=file.ico
;          -DOUTFILE=setup.exe Quillfen.nsi
; STAGE is the release folder as the ZIP holds it; the files are taken from
; it unchanged. Nothing of the build's time goes into the setup (SetDateSave
; off), so the same files give the same bytes.

Unicode true
ManifestDPIAware true
SetCompressor /SOLID lzma
SetDateSave off
RequestExecutionLevel user

!ifndef VERSION
  !error "define VERSION, STAGE, ICON and OUTFILE"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillfen"
!define VIEWER_SHORTCUT "$SMPROGRAMS\Quillfen 校验.lnk"
!define DIALOG_SHORTCUT "$SMPROGRAMS\Quillfen.lnk"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

Name "Quillfen"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Quillfen"
; An installed copy is upgraded where it lies.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Quillfen ${VERSION}"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductName" "Quillfen"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileDescription" "Quillfen 安装程序"
VIAddVersionKey /LANG=2052 "CompanyName" "Quillfen"
VIAddVersionKey /LANG=2052 "LegalCopyright" "Copyright (C) 2026 Quillfen"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "此程序将为当前用户安装 Quillfen ${VERSION}，不需要管理员权限：$\r$\n$\r$\n\
  · Quillfen（生成 filecrc.txt）、filecrc（命令行校验）和 filecrcw（校验窗口）及使用说明；$\r$\n\
  · 开始菜单中的“Quillfen”和“Quillfen 校验”；$\r$\n\
  · 资源管理器右键菜单中的“用 Quillfen 校验”。$\r$\n$\r$\n\
  已经安装时，在原位置升级。$\r$\n$\r$\n$_CLICK"
!define MUI_FINISHPAGE_RUN "$INSTDIR\Quillfen.exe"
!define MUI_FINISHPAGE_RUN_TEXT "运行 Quillfen"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

; Runs filecrcw.exe OPTION --quiet; a failure is told (not in silent mode)
; and leaves the rest of the work standing.
!macro ExplorerVerbs OPTION FAILURE
  ClearErrors
  ExecWait '"$INSTDIR\filecrcw.exe" ${OPTION} --quiet' $0
  ${If} ${Errors}
  ${OrIf} $0 != 0
    MessageBox MB_OK|MB_ICONEXCLAMATION "${FAILURE}" /SD IDOK
  ${EndIf}
!macroend

Section
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  ; An installed copy's verbs go first: this version may register others.
  ${If} ${FileExists} "$INSTDIR\filecrcw.exe"
    ExecWait '"$INSTDIR\filecrcw.exe" --unregister --quiet'
  ${EndIf}
  File "/oname=Quillfen.exe" "${STAGE}/Quillfen.exe"
  File "/oname=filecrc.exe" "${STAGE}/filecrc.exe"
  File "/oname=filecrcw.exe" "${STAGE}/filecrcw.exe"
  File "/oname=使用说明.txt" "${STAGE}/使用说明.txt"
  File "/oname=THIRD-PARTY-NOTICES.txt" "${STAGE}/THIRD-PARTY-NOTICES.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "${DIALOG_SHORTCUT}" "$INSTDIR\Quillfen.exe"
  CreateShortcut "${VIEWER_SHORTCUT}" "$INSTDIR\filecrcw.exe"
  !insertmacro ExplorerVerbs "--register" \
    "未能在资源管理器的右键菜单中加入“用 Quillfen 校验”。程序已经安装，可以稍后运行 filecrcw --register 再试。"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Quillfen"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Quillfen"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Quillfen.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; Kilobytes, as Installed apps shows them.
  ${GetSize} "$INSTDIR" "/S=0K /G=0" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Takes away exactly what the setup added: what the user keeps beside the
; programs (a saved report) and elsewhere (the keys they trust, under
; %APPDATA%\Quillfen) stays, and the folder with it while it holds any.
Section "Uninstall"
  SetShellVarContext current
  !insertmacro ExplorerVerbs "--unregister" \
    "未能从资源管理器的右键菜单中删除“用 Quillfen 校验”。"
  Delete "$INSTDIR\Quillfen.exe"
  Delete "$INSTDIR\filecrc.exe"
  Delete "$INSTDIR\filecrcw.exe"
  Delete "$INSTDIR\使用说明.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "${DIALOG_SHORTCUT}"
  Delete "${VIEWER_SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
