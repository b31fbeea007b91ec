; The Windows installer, made on Linux by scripts/build-windows.sh:
;   makensis -DVERSION=x.y.z -DSOURCE=<staged folder> -DOUTFILE=<setup.exe> installer.nsi
; Installs everything of the staged folder into Program Files, a Start-menu entry for the
; window, an uninstaller and its entry in "Apps & features".
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "x64.nsh"

!define PRODUCT "Veltrona"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Veltrona"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

!define MUI_ICON "${SOURCE}\assets\mirvano.ico"
!define MUI_UNICON "${SOURCE}\assets\mirvano.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\veltrona-okno.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Polish"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Veltrona wymaga 64-bitowego systemu Windows."
    Abort
  ${EndIf}
  SetRegView 64
  ; Program Files serves every user of the computer: so does the Start-menu entry.
  SetShellVarContext all
FunctionEnd

Section "Veltrona"
  SetOutPath "$INSTDIR"
  ; A new version replaces the files of the old one; the user's data lives elsewhere
  ; (%LOCALAPPDATA%\Veltrona_Dane) and stays.
  RMDir /r "$INSTDIR\lib"
  RMDir /r "$INSTDIR\schemas"
  RMDir /r "$INSTDIR\assets"
  File /r "${SOURCE}\*.*"
  WriteUninstaller "$INSTDIR\odinstaluj.exe"

  CreateShortcut "$SMPROGRAMS\Veltrona.lnk" "$INSTDIR\veltrona-okno.exe" "" "$INSTDIR\assets\mirvano.ico"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\veltrona-okno.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\odinstaluj.exe"'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Veltrona.lnk"
  ; Only what the installer put there: a folder the user chose may hold other files.
  Delete "$INSTDIR\veltrona.exe"
  Delete "$INSTDIR\veltrona-okno.exe"
  Delete "$INSTDIR\tcl86.dll"
  Delete "$INSTDIR\tk86.dll"
  Delete "$INSTDIR\zlib1.dll"
  RMDir /r "$INSTDIR\lib"
  RMDir /r "$INSTDIR\schemas"
  RMDir /r "$INSTDIR\assets"
  Delete "$INSTDIR\odinstaluj.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
