// PowerShell's Get-FileHash output saved by Export-Csv (or ConvertTo-Csv):
// in Windows PowerShell 5.1 a first line "#TYPE Microsoft.Powershell.
// Utility.FileHash" (unless -NoTypeInformation), ASCII by default; in
// PowerShell 7 no such line and UTF-8. Then the header "Algorithm","Hash",
// "Path" and one row per file, every field in double quotes (a quote in it
// doubled), CR LF line ends. The columns are found by the header's names,
// the delimiter by what follows its first field (",", or ";" and tab as
// -Delimiter or -UseCulture give). Plain C++.
#pragma once

#include "formats/published_rows.h"

namespace published {

// The rows when `lines` hold such a file; false when they do not.
bool ReadPowerShellCsv(const std::vector<Line>& lines, Rows& rows);

} // namespace published
