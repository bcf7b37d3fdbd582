; Setup program of the Windows build (made by scripts/package --windows):
;   makensis -DVERSION=x.y.z.w -DSTAGE=<folder with the installed files> -DOUTFILE=<setup.exe> clinica.nsi
; Silent install: Clinica-<version>-setup.exe /S   (optionally /D=<folder>, last).
;
; The program keeps its configuration (Clinica.ini), its report templates (REL\)
; and its column layouts (Columns\) beside Clinica.exe and writes them while the
; clerk works. So it is installed per user, under the user's own
; %LOCALAPPDATA%\Programs\Clinica, which a normal (non-administrator) account
; may write; no elevation is asked. Program Files would need administrator
; rights to install, and would leave those files read-only to the clerk.
; A 64-bit setup program, like the program it installs (it also runs where
; only 64-bit Windows programs run, such as a 64-bit Wine prefix).
Target amd64-unicode
!include "MUI2.nsh"

Name "Clínica"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Clinica"
; An update installs into the folder of the version it replaces.
InstallDirRegKey HKCU "Software\Clinica" "InstallDir"
SetCompressor /SOLID lzma
BrandingText "Clínica ${VERSION}"
VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1046 "ProductName" "Clínica"
VIAddVersionKey /LANG=1046 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1046 "FileDescription" "Instalação do Clínica"
VIAddVersionKey /LANG=1046 "LegalCopyright" "Equipe Clínica"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Clinica"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

; An update is started by the running program, which ends right after: wait
; (up to 30 s) until Clinica.exe can be opened for writing, i.e. it has ended.
Function WaitForProgramEnd
  StrCpy $1 0
  loop:
    IfFileExists "$INSTDIR\Clinica.exe" 0 done
    ClearErrors
    FileOpen $0 "$INSTDIR\Clinica.exe" a
    IfErrors 0 free
    IntOp $1 $1 + 1
    IntCmp $1 60 done
    Sleep 500
    Goto loop
  free:
    FileClose $0
  done:
FunctionEnd

Section "Clínica" SecMain
  SetShellVarContext current
  Call WaitForProgramEnd
  SetOutPath "$INSTDIR"
  File /r /x REL "${STAGE}\*.*"
  ; Templates the clerk changed in the designer are kept by an update.
  SetOverwrite off
  SetOutPath "$INSTDIR\REL"
  File /r "${STAGE}\REL\*.*"
  SetOverwrite on
  CreateDirectory "$INSTDIR\Columns"
  SetOutPath "$INSTDIR"

  WriteUninstaller "$INSTDIR\Desinstalar.exe"
  CreateShortCut "$SMPROGRAMS\Clínica.lnk" "$INSTDIR\Clinica.exe" "" "$INSTDIR\Clinica.exe" 0
  WriteRegStr HKCU "Software\Clinica" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Clínica"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Equipe Clínica"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Clinica.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Desinstalar.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Desinstalar.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The uninstaller removes what the setup program put there; the clerk's own
; files (Clinica.ini, Columns\ and the report templates) stay.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Clínica.lnk"
  Delete "$INSTDIR\Clinica.exe"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\qt.conf"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\tls"
  RMDir /r "$INSTDIR\imageformats"
  RMDir /r "$INSTDIR\plugin"
  RMDir /r "$INSTDIR\translations"
  RMDir /r "$INSTDIR\fonts"
  Delete "$INSTDIR\Desinstalar.exe"
  RMDir "$INSTDIR\Columns"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\Clinica"
SectionEnd
