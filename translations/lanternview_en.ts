<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>Downloads</name>
    <message>
        <source>Datei speichern unter ...</source>
        <translation>Save file as ...</translation>
    </message>
    <message>
        <source>Download: %1 %2</source>
        <translation>Download: %1 %2</translation>
    </message>
    <message>
        <source>Download abgeschlossen: %1</source>
        <translation>Download finished: %1</translation>
    </message>
    <message>
        <source>Download abgebrochen: %1</source>
        <translation>Download cancelled: %1</translation>
    </message>
    <message>
        <source>Download fehlgeschlagen: %1: %2</source>
        <translation>Download failed: %1: %2</translation>
    </message>
    <message>
        <source>unbekannter Fehler</source>
        <translation>unknown error</translation>
    </message>
    <message>
        <source>Downloads sind vom Administrator gesperrt: %1</source>
        <translation>Downloads are blocked by the administrator: %1</translation>
    </message>
</context>
<context>
    <name>FolderListing</name>
    <message>
        <source>Index von %1</source>
        <translation>Index of %1</translation>
    </message>
    <message>
        <source>Den Ordner gibt es nicht (mehr).</source>
        <translation>This folder does not exist (any more).</translation>
    </message>
    <message>
        <source>Das ist kein Ordner.</source>
        <translation>This is not a folder.</translation>
    </message>
    <message>
        <source>Der Ordner kann nicht gelesen werden: keine Berechtigung.</source>
        <translation>The folder cannot be read: permission denied.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Größe</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Geändert</source>
        <translation>Modified</translation>
    </message>
    <message>
        <source>Der Ordner ist leer.</source>
        <translation>The folder is empty.</translation>
    </message>
</context>
<context>
    <name>InternalPages</name>
    <message>
        <source>Verlauf</source>
        <translation>History</translation>
    </message>
    <message>
        <source>In dieser Sitzung wurde noch keine Seite besucht.</source>
        <translation>No page has been visited in this session yet.</translation>
    </message>
    <message>
        <source>Zeit</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Adresse</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>(Version: siehe Benutzer-Agent des Browsers)</source>
        <translation>(version: see the browser&apos;s user agent)</translation>
    </message>
    <message>
        <source>Lizenzbedingungen der Browser-Engine</source>
        <translation>Licence terms of the browser engine</translation>
    </message>
    <message>
        <source>Lanternview zeigt Seiten mit &lt;b&gt;Qt WebEngine %1&lt;/b&gt;. Qt WebEngine beruht auf &lt;b&gt;Chromium %2&lt;/b&gt;.</source>
        <translation>Lanternview shows pages with &lt;b&gt;Qt WebEngine %1&lt;/b&gt;. Qt WebEngine is based on &lt;b&gt;Chromium %2&lt;/b&gt;.</translation>
    </message>
    <message>
        <source>Komponente</source>
        <translation>Component</translation>
    </message>
    <message>
        <source>Lizenz</source>
        <translation>Licence</translation>
    </message>
    <message>
        <source>GNU Lesser General Public License Version 3 (LGPL-3.0), wahlweise GNU General Public License Version 2 oder 3 (GPL-2.0, GPL-3.0)</source>
        <translation>GNU Lesser General Public License version 3 (LGPL-3.0), or at your option GNU General Public License version 2 or 3 (GPL-2.0, GPL-3.0)</translation>
    </message>
    <message>
        <source>BSD-Lizenz (3 Klauseln), &amp;#169; The Chromium Authors; dazu die Lizenzen der enthaltenen Komponenten Dritter, darunter Blink (LGPL-2.1 und BSD), V8 (BSD), Skia (BSD), ICU (Unicode-Lizenz), FFmpeg (LGPL-2.1) und zlib (zlib-Lizenz)</source>
        <translation>BSD licence (3 clauses), &amp;#169; The Chromium Authors; together with the licences of the third-party components it contains, among them Blink (LGPL-2.1 and BSD), V8 (BSD), Skia (BSD), ICU (Unicode licence), FFmpeg (LGPL-2.1) and zlib (zlib licence)</translation>
    </message>
    <message>
        <source>Die vollständigen Lizenztexte aller Komponenten:</source>
        <translation>The full licence texts of all components:</translation>
    </message>
    <message>
        <source>Lizenztexte im Netz:</source>
        <translation>Licence texts on the web:</translation>
    </message>
    <message>
        <source>Chromium-Lizenz</source>
        <translation>Chromium licence</translation>
    </message>
    <message>
        <source>Sicherheitskorrekturen bis Chromium %1.</source>
        <translation>Security fixes up to Chromium %1.</translation>
    </message>
</context>
<context>
    <name>PageRequests</name>
    <message>
        <source>Externes Programm öffnen?</source>
        <translation>Open an external program?</translation>
    </message>
    <message>
        <source>Ja</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Nein</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Anmeldung erforderlich</source>
        <translation>Sign-in required</translation>
    </message>
    <message>
        <source>Der Proxy %1 verlangt eine Anmeldung.</source>
        <translation>The proxy %1 asks you to sign in.</translation>
    </message>
    <message>
        <source>Der Server %1 verlangt eine Anmeldung.</source>
        <translation>The server %1 asks you to sign in.</translation>
    </message>
    <message>
        <source>Bereich: %1</source>
        <translation>Realm: %1</translation>
    </message>
    <message>
        <source>Benutzername:</source>
        <translation>User name:</translation>
    </message>
    <message>
        <source>Passwort:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>Anmelden</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Benachrichtigungen</source>
        <translation>notifications</translation>
    </message>
    <message>
        <source>Standort</source>
        <translation>location</translation>
    </message>
    <message>
        <source>Mikrofon</source>
        <translation>microphone</translation>
    </message>
    <message>
        <source>Kamera</source>
        <translation>camera</translation>
    </message>
    <message>
        <source>Kamera und Mikrofon</source>
        <translation>camera and microphone</translation>
    </message>
    <message>
        <source>Mauszeiger</source>
        <translation>mouse pointer</translation>
    </message>
    <message>
        <source>Bildschirm</source>
        <translation>screen</translation>
    </message>
    <message>
        <source>Adress-Schemata</source>
        <translation>address schemes</translation>
    </message>
    <message>
        <source>lokale Dateien</source>
        <translation>local files</translation>
    </message>
    <message>
        <source>Zwischenablage</source>
        <translation>clipboard</translation>
    </message>
    <message>
        <source>lokale Schriften</source>
        <translation>local fonts</translation>
    </message>
    <message>
        <source>eine Gerätefunktion</source>
        <translation>a device feature</translation>
    </message>
    <message>
        <source>Zugriff auf %1 verweigert</source>
        <translation>Access to %1 refused</translation>
    </message>
    <message>
        <source>Die Seite möchte eine Adresse mit &quot;%1:&quot; an ein anderes Programm übergeben:

%2

Externes Programm öffnen?</source>
        <translation>The page wants to hand an address with &quot;%1:&quot; to another program:

%2

Open an external program?</translation>
    </message>
    <message>
        <source>Die Anmeldung ist fehlgeschlagen: Benutzername oder Passwort wurden nicht angenommen.</source>
        <translation>The log-in failed: the user name or password was not accepted.</translation>
    </message>
    <message>
        <source>Anmeldung bei %1 %2-mal abgelehnt, es wird nicht weiter gefragt</source>
        <translation>Log-in at %1 refused %2 times, no more asking</translation>
    </message>
</context>
<context>
    <name>PdfSaveDialog</name>
    <message>
        <source>PDF speichern</source>
        <translation>Save PDF</translation>
    </message>
    <message>
        <source>Dokument</source>
        <translation>Document</translation>
    </message>
</context>
<context>
    <name>ProblemPages</name>
    <message>
        <source>Die Verbindung wurde abgelehnt: Der Rechner ist erreichbar, aber an diesem Port nimmt kein Dienst Verbindungen an.</source>
        <translation>The connection was refused: the computer can be reached, but no service accepts connections on this port.</translation>
    </message>
    <message>
        <source>Der Rechnername wurde nicht gefunden: Zu diesem Namen gibt es keine Adresse.</source>
        <translation>The host name was not found: there is no address for this name.</translation>
    </message>
    <message>
        <source>Zeitüberschreitung: Der Rechner hat nicht rechtzeitig geantwortet.</source>
        <translation>Timed out: the computer did not answer in time.</translation>
    </message>
    <message>
        <source>Der Rechner ist nicht erreichbar: Es gibt keinen Weg zu ihm oder seinem Netz.</source>
        <translation>The computer cannot be reached: there is no route to it or its network.</translation>
    </message>
    <message>
        <source>Die Verbindung konnte nicht hergestellt werden.</source>
        <translation>The connection could not be made.</translation>
    </message>
    <message>
        <source>Die Seite ist nicht erreichbar.</source>
        <translation>The page cannot be reached.</translation>
    </message>
    <message>
        <source>Keine Verbindung zu</source>
        <translation>No connection to</translation>
    </message>
    <message>
        <source>Neu laden</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>Nicht erreichbar: %1</source>
        <translation>Not reachable: %1</translation>
    </message>
</context>
<context>
    <name>StateMarkers</name>
    <message>
        <source>%1 blockiert</source>
        <translation>%1 blocked</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>JS aus</source>
        <translation>JS off</translation>
    </message>
    <message>
        <source>Blocker aus</source>
        <translation>Blocker off</translation>
    </message>
    <message>
        <source>Zoom %1 %</source>
        <translation>Zoom %1%</translation>
    </message>
    <message>
        <source>Bearbeiten</source>
        <translation>Editing</translation>
    </message>
    <message>
        <source>Neuer Tab</source>
        <translation>New tab</translation>
    </message>
</context>
<context>
    <name>lv::TMainActions</name>
    <message>
        <source>Datei ö&amp;ffnen ...</source>
        <translation>&amp;Open file ...</translation>
    </message>
    <message>
        <source>&amp;Lokalen Ordner-Inhalt auflisten ...</source>
        <translation>&amp;List a local folder ...</translation>
    </message>
    <message>
        <source>&amp;Drucken ...</source>
        <translation>&amp;Print ...</translation>
    </message>
    <message>
        <source>&amp;PDF speichern unter ...</source>
        <translation>Save P&amp;DF as ...</translation>
    </message>
    <message>
        <source>&amp;Screenshot speichern unter ...</source>
        <translation>Save &amp;screenshot as ...</translation>
    </message>
    <message>
        <source>&amp;HTML speichern unter ...</source>
        <translation>Save &amp;HTML as ...</translation>
    </message>
    <message>
        <source>Programm &amp;beenden</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>&amp;Zurück</source>
        <translation>&amp;Back</translation>
    </message>
    <message>
        <source>&amp;Vorwärts</source>
        <translation>&amp;Forward</translation>
    </message>
    <message>
        <source>&amp;Neu laden</source>
        <translation>&amp;Reload</translation>
    </message>
    <message>
        <source>Ohne &amp;Cache neu laden</source>
        <translation>Reload without &amp;cache</translation>
    </message>
    <message>
        <source>Laden a&amp;bbrechen</source>
        <translation>&amp;Stop loading</translation>
    </message>
    <message>
        <source>&amp;Startseite</source>
        <translation>&amp;Home page</translation>
    </message>
    <message>
        <source>Adresse &amp;aufrufen</source>
        <translation>&amp;Go to address</translation>
    </message>
    <message>
        <source>&amp;Auf der Seite suchen ...</source>
        <translation>Find on pa&amp;ge ...</translation>
    </message>
    <message>
        <source>Ver&amp;größern</source>
        <translation>Zoom &amp;in</translation>
    </message>
    <message>
        <source>Ver&amp;kleinern</source>
        <translation>Zoom &amp;out</translation>
    </message>
    <message>
        <source>&amp;Originalgröße</source>
        <translation>&amp;Actual size</translation>
    </message>
    <message>
        <source>Navigationsbereich &amp;sichtbar</source>
        <translation>&amp;Navigation area visible</translation>
    </message>
    <message>
        <source>in &amp;Adressfeld springen</source>
        <translation>Go to the &amp;address field</translation>
    </message>
    <message>
        <source>&amp;Verlauf aufrufen</source>
        <translation>&amp;History</translation>
    </message>
    <message>
        <source>Screenshot in &amp;Zwischenablage kopieren</source>
        <translation>Copy screenshot to clip&amp;board</translation>
    </message>
    <message>
        <source>&amp;Online-Zugriff zulassen</source>
        <translation>Allow &amp;online access</translation>
    </message>
    <message>
        <source>&amp;JavaScript zulassen</source>
        <translation>Allow &amp;JavaScript</translation>
    </message>
    <message>
        <source>Bearbeitungs&amp;modus</source>
        <translation>&amp;Edit mode</translation>
    </message>
    <message>
        <source>Alle &amp;Cookies löschen</source>
        <translation>Delete all &amp;cookies</translation>
    </message>
    <message>
        <source>Cac&amp;he löschen</source>
        <translation>C&amp;lear cache</translation>
    </message>
    <message>
        <source>Tab sch&amp;ließen</source>
        <translation>Clo&amp;se tab</translation>
    </message>
    <message>
        <source>Neuer &amp;Tab</source>
        <translation>New &amp;tab</translation>
    </message>
    <message>
        <source>Geschlossenen Tab &amp;wieder öffnen</source>
        <translation>&amp;Reopen closed tab</translation>
    </message>
    <message>
        <source>Neues &amp;Fenster</source>
        <translation>New &amp;window</translation>
    </message>
    <message>
        <source>Verzeichnis: &amp;Desktop</source>
        <translation>Folder: &amp;Desktop</translation>
    </message>
    <message>
        <source>Verzeichnis: Dok&amp;umente</source>
        <translation>Folder: Doc&amp;uments</translation>
    </message>
    <message>
        <source>&amp;Log anzeigen</source>
        <translation>&amp;Show log</translation>
    </message>
    <message>
        <source>Log l&amp;öschen</source>
        <translation>&amp;Clear log</translation>
    </message>
    <message>
        <source>Log &amp;exportieren ...</source>
        <translation>&amp;Export log ...</translation>
    </message>
    <message>
        <source>&amp;Werbe-Blocker</source>
        <translation>&amp;Ad blocker</translation>
    </message>
    <message>
        <source>&amp;Vollbild</source>
        <translation>&amp;Full screen</translation>
    </message>
    <message>
        <source>Bildschirmhälfte &amp;links</source>
        <translation>&amp;Left half of the screen</translation>
    </message>
    <message>
        <source>Bildschirmhälfte &amp;rechts</source>
        <translation>&amp;Right half of the screen</translation>
    </message>
    <message>
        <source>Bild&amp;mitte</source>
        <translation>&amp;Middle of the screen</translation>
    </message>
    <message>
        <source>&amp;Nächster Tab</source>
        <translation>&amp;Next tab</translation>
    </message>
    <message>
        <source>Vor&amp;heriger Tab</source>
        <translation>&amp;Previous tab</translation>
    </message>
    <message>
        <source>&amp;Info zum Programm</source>
        <translation>&amp;About Lanternview</translation>
    </message>
    <message>
        <source>&amp;Lizenzbedingungen der Browser-Engine</source>
        <translation>&amp;Licence terms of the browser engine</translation>
    </message>
    <message>
        <source>Menüleiste</source>
        <translation>Menu bar</translation>
    </message>
    <message>
        <source>Tab %1</source>
        <translation>Tab %1</translation>
    </message>
    <message>
        <source>Letzter Tab</source>
        <translation>Last tab</translation>
    </message>
    <message>
        <source>Dat&amp;ei</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Seite</source>
        <translation>&amp;Page</translation>
    </message>
    <message>
        <source>&amp;Browser</source>
        <translation>&amp;Browser</translation>
    </message>
    <message>
        <source>S&amp;pezial</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>&amp;Fenster</source>
        <translation>&amp;Window</translation>
    </message>
    <message>
        <source>&amp;Info</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Richtlinien</source>
        <translation>&amp;Policies</translation>
    </message>
</context>
<context>
    <name>lv::TMainWindow</name>
    <message>
        <source>PDF gespeichert: %1</source>
        <translation>PDF saved: %1</translation>
    </message>
    <message>
        <source>Die PDF-Datei konnte nicht gespeichert werden: %1</source>
        <translation>The PDF file could not be saved: %1</translation>
    </message>
    <message>
        <source>Die PDF-Datei konnte nicht erzeugt werden.</source>
        <translation>The PDF file could not be made.</translation>
    </message>
    <message>
        <source>Der Screenshot konnte nicht gespeichert werden: %1</source>
        <translation>The screenshot could not be saved: %1</translation>
    </message>
    <message>
        <source>Screenshot gespeichert: %1</source>
        <translation>Screenshot saved: %1</translation>
    </message>
    <message>
        <source>Der Screenshot konnte nicht in die Zwischenablage kopiert werden.</source>
        <translation>The screenshot could not be copied to the clipboard.</translation>
    </message>
    <message>
        <source>Screenshot in die Zwischenablage kopiert</source>
        <translation>Screenshot copied to the clipboard</translation>
    </message>
    <message>
        <source>Screenshot konnte nicht erzeugt werden.</source>
        <translation>The screenshot could not be taken.</translation>
    </message>
    <message>
        <source>Die Seite konnte nicht gespeichert werden.</source>
        <translation>The page could not be saved.</translation>
    </message>
    <message>
        <source>Die HTML-Datei konnte nicht gespeichert werden: %1</source>
        <translation>The HTML file could not be saved: %1</translation>
    </message>
    <message>
        <source>HTML gespeichert: %1</source>
        <translation>HTML saved: %1</translation>
    </message>
    <message>
        <source>JavaScript aktiviert</source>
        <translation>JavaScript switched on</translation>
    </message>
    <message>
        <source>Alle Cookies gelöscht</source>
        <translation>All cookies deleted</translation>
    </message>
    <message>
        <source>Die Cookies konnten nicht gelöscht werden.</source>
        <translation>The cookies could not be deleted.</translation>
    </message>
    <message>
        <source>Cache gelöscht</source>
        <translation>Cache cleared</translation>
    </message>
    <message>
        <source>Der Cache konnte nicht gelöscht werden.</source>
        <translation>The cache could not be cleared.</translation>
    </message>
    <message>
        <source>Log gelöscht</source>
        <translation>Log cleared</translation>
    </message>
    <message>
        <source>Das Log konnte nicht gespeichert werden: %1</source>
        <translation>The log could not be saved: %1</translation>
    </message>
    <message>
        <source>Log gespeichert: %1</source>
        <translation>Log saved: %1</translation>
    </message>
    <message>
        <source>Ad-Blocker abgeschaltet</source>
        <translation>Ad blocker switched off</translation>
    </message>
    <message>
        <source>Error, File not found: /libs/Blocklist.htm</source>
        <translation>Error, file not found: /libs/Blocklist.htm</translation>
    </message>
    <message>
        <source>Kann diesen Datei-Typ nicht öffnen.</source>
        <translation>Cannot open this type of file.</translation>
    </message>
    <message>
        <source>Nur 1 Datei möglich.</source>
        <translation>Only 1 file at a time.</translation>
    </message>
    <message>
        <source>CSV-Datei (*.csv)</source>
        <translation>CSV file (*.csv)</translation>
    </message>
    <message>
        <source>HAR-Datei (*.har)</source>
        <translation>HAR file (*.har)</translation>
    </message>
    <message>
        <source>File missing: %1</source>
        <translation>File missing: %1</translation>
    </message>
    <message>
        <source>WebView konnte nicht geladen werden.</source>
        <translation>The web view could not be loaded.</translation>
    </message>
    <message>
        <source>Ordner nicht gefunden</source>
        <translation>folder not found</translation>
    </message>
    <message>
        <source>keine Berechtigung</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>kein Platz mehr auf dem Datenträger</source>
        <translation>no space left on the disk</translation>
    </message>
    <message>
        <source>Datenträger ist schreibgeschützt</source>
        <translation>the disk is read-only</translation>
    </message>
    <message>
        <source>ein Ordner dieses Namens besteht</source>
        <translation>a folder of this name exists</translation>
    </message>
    <message>
        <source>ein Teil des Pfads ist kein Ordner</source>
        <translation>a part of the path is not a folder</translation>
    </message>
    <message>
        <source>Name zu lang</source>
        <translation>name too long</translation>
    </message>
    <message>
        <source>Ein-/Ausgabefehler</source>
        <translation>input/output error</translation>
    </message>
    <message>
        <source>JavaScript ist ausgeschaltet. Die Seite wurde neu geladen, damit ihre Skripte nicht weiterlaufen.</source>
        <translation>JavaScript is off. The page was reloaded so that its scripts stop running.</translation>
    </message>
    <message>
        <source>JavaScript ist ausgeschaltet. %1 Seiten wurden neu geladen, damit ihre Skripte nicht weiterlaufen.</source>
        <translation>JavaScript is off. %1 pages were reloaded so that their scripts stop running.</translation>
    </message>
    <message>
        <source>vom Administrator festgelegt</source>
        <translation>set by the administrator</translation>
    </message>
</context>
<context>
    <name>lv::TTabBarFrame</name>
    <message>
        <source>Tab schließen</source>
        <translation>Close tab</translation>
    </message>
</context>
<context>
    <name>lv::TTextPanel</name>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>lv::TWebViewFrame</name>
    <message>
        <source>Adresse, Datei oder Suchbegriff</source>
        <translation>Address, file or search term</translation>
    </message>
    <message>
        <source>JavaScript ausführen</source>
        <translation>Run JavaScript</translation>
    </message>
    <message>
        <source>Fokus zur Seite</source>
        <translation>Focus to the page</translation>
    </message>
    <message>
        <source>Funktion 1</source>
        <translation>Function 1</translation>
    </message>
    <message>
        <source>Funktion 2</source>
        <translation>Function 2</translation>
    </message>
    <message>
        <source>Suchen</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Vorheriger Treffer (Umschalt+Eingabe)</source>
        <translation>Previous match (Shift+Enter)</translation>
    </message>
    <message>
        <source>Nächster Treffer (Eingabe)</source>
        <translation>Next match (Enter)</translation>
    </message>
    <message>
        <source>Suchleiste schließen (Esc)</source>
        <translation>Close the find bar (Esc)</translation>
    </message>
    <message>
        <source>Keine Treffer</source>
        <translation>No matches</translation>
    </message>
    <message>
        <source>%1 von %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>Lädt …</source>
        <translation>Loading …</translation>
    </message>
</context>
<context>
    <name>lv::TWebViewSimpleFrame</name>
    <message>
        <source>Browser verworfen</source>
        <translation>Browser discarded</translation>
    </message>
    <message>
        <source>Kann diesen Datei-Typ nicht öffnen.</source>
        <translation>Cannot open this type of file.</translation>
    </message>
</context>
</TS>
