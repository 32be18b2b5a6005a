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
        <source>Datei</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Browser</source>
        <translation>Browser</translation>
    </message>
    <message>
        <source>Spezial</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>Fenster</source>
        <translation>Window</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>lv::TTextPanel</name>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
</context>
</TS>
