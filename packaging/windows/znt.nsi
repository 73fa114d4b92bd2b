; The zNT installer: a per-user installation (no administrator rights) into
; %LOCALAPPDATA%\zNT with a Start-menu entry and an uninstaller. The table zNT.DBF and the
; results beside it belong to the user: a new installation never overwrites a table that is
; there, and the uninstaller removes only the files it installed.
;
; scripts/build-windows.sh runs it as
;   makensis -DVERSION=1.0 -DVERSION4=1.0.0.0 -DPAYLOAD=<portable folder>
;            -DFILES=<install list> -DUNFILES=<uninstall list> -DOUTFILE=<setup.exe> znt.nsi
; where the two lists are generated from the portable folder.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"

!define PRODUCT "zNT"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show

; The project names no copyright holder, so the version information carries none.
!pragma warning disable 9100
VIProductVersion "${VERSION4}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} installer"

!define MUI_ICON "${__FILEDIR__}\znt.ico"
!define MUI_UNICON "${__FILEDIR__}\znt.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\zNT.exe"

; The licence is shown to be read; installing does not depend on accepting it.
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM " "
!insertmacro MUI_PAGE_LICENSE "${PAYLOAD}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Russian"
!insertmacro MUI_LANGUAGE "English"

Section "zNT"
  SetOutPath "$INSTDIR"
  !include "${FILES}"
  ; The delivered table only where the user has none yet.
  SetOutPath "$INSTDIR"
  SetOverwrite off
  File "${PAYLOAD}\zNT.DBF"
  SetOverwrite on

  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\zNT.exe" "" "$INSTDIR\zNT.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zNT.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; Only what the installer put there: zNT.DBF, !Res.txt, the export folder and anything
  ; else the user made stay, and with them the folder.
  !include "${UNFILES}"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; Last: a silent uninstallation returns at once, and whoever started it knows it is done
  ; when this file is gone.
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
