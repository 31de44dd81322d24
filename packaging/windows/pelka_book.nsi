; SPDX-License-Identifier: MIT
; The Windows installer of pelka_book: a 64-bit installer that installs for
; the current user without administrator rights (hospital PCs rarely grant
; them), adds a Start-menu entry and registers its uninstaller for "Apps".
;
;   makensis -DVERSION=<version> -DSTAGE=<folder> -DICON=<pelka_book.ico> -DOUTFILE=<setup.exe> pelka_book.nsi
;
; STAGE holds pelka_book.exe, pelka_book_cli.exe, the read-me, the licence
; and the notices. The installer stores the files' times: for the same
; installer from the same files, scripts/windows/package.sh sets them all to
; SOURCE_DATE_EPOCH first.

Unicode true
; A 64-bit installer: a 32-bit one does not start under 64-bit Wine, and on
; Windows it would see the 32-bit views of folders and registry.
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh

!define PRODUCT "pelka_book"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define README "はじめにお読みください.txt"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1041 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1041 "FileDescription" "${PRODUCT} ${VERSION} のセットアップ"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "LegalCopyright" "Copyright (c) 2026 The pelka_book developers (MIT License)"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\pelka_book.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

Section "pelka_book"
  SetOutPath "$INSTDIR"
  File "${STAGE}\pelka_book.exe"
  File "${STAGE}\pelka_book_cli.exe"
  File "${STAGE}\${README}"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\THIRD-PARTY-NOTICES.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\pelka_book.exe"
  ; The user manual, the text the program shows behind F1, with its own link.
  SetOutPath "$INSTDIR\manual"
  File "${STAGE}\manual\manual.html"
  SetOutPath "$INSTDIR\screenshots"
  File "${STAGE}\screenshots\*.png"
  SetOutPath "$INSTDIR"
  CreateShortCut "$SMPROGRAMS\${PRODUCT} の使い方.lnk" "$INSTDIR\manual\manual.html"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\pelka_book.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The settings in %LOCALAPPDATA%\pelka_book stay: they are the user's work,
; and a new version reads them.
Section "Uninstall"
  Delete "$INSTDIR\pelka_book.exe"
  Delete "$INSTDIR\pelka_book_cli.exe"
  Delete "$INSTDIR\${README}"
  Delete "$INSTDIR\manual\manual.html"
  RMDir "$INSTDIR\manual"
  Delete "$INSTDIR\screenshots\*.png"
  RMDir "$INSTDIR\screenshots"
  Delete "$SMPROGRAMS\${PRODUCT} の使い方.lnk"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
