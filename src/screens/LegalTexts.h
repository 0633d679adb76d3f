/*
 * Holds the German wording of the two legal panels as compile-time constants. BuildPanel in the
 * sign-in screen takes each title with its text, shows the title as heading and the text in a
 * scroll area, and sets the height of that area from an estimate of the text's lines. The markup
 * therefore decides the layout as well as the look.
 */
#pragma once

// The terms of use and the privacy notice shown in the sign-in screen's two panels.
// Paragraphs are separated by an empty line ("<br><br>"); headings are bold.
namespace vornik::screens::legal {

// Also used unchanged as the accessible name of the panel, so it has to stay plain text without
// tags.
inline constexpr const char* TermsTitle = "Nutzungsbedingungen (AGB)";

// Adjacent literals are joined without a separator, so each piece ends in a space or a break. The
// height estimate looks for exactly "<br>"; another spelling of the tag would not count as a new
// line. It also counts tags as characters: the first heading shows 18 but counts as 25. There is
// no break after the last sentence, since it would add an empty line to the height. Section 3
// quotes the caption of the "Angemeldet bleiben" check box and a minimum password length, which
// have to change together with the app. The add-product panel has its own, shorter terms, which an
// edit here does not reach.
inline constexpr const char* Terms =
    "<b>1. Geltungsbereich</b><br>"
    "Diese Bedingungen gelten für die Nutzung der App Vornik Dashboard und des zugehörigen "
    "Kontos. Mit der Annahme erklärst du dich mit ihnen einverstanden.<br><br>"
    "<b>2. Leistungen</b><br>"
    "Vornik zeigt die Daten deines verbundenen Fahrzeugs, Kraftstoffpreise in deiner Nähe "
    "und deine Fahrwertung auf Dashboards an, die du selbst anordnest. Die Anordnung deiner "
    "Kacheln wird in deinem Konto gespeichert, damit sie nach der nächsten Anmeldung wieder "
    "erscheint.<br><br>"
    "<b>3. Konto</b><br>"
    "Für die Anmeldung brauchst du eine E-Mail-Adresse und ein Passwort mit mindestens "
    "sieben Zeichen. Halte dein Passwort geheim. Wenn du „Angemeldet bleiben“ wählst, "
    "wird es geschützt auf diesem Gerät gespeichert.<br><br>"
    "<b>4. Angezeigte Werte</b><br>"
    "Fahrzeugwerte, Preise und Entfernungen dienen nur der Information. Sie können "
    "verzögert oder ungenau sein und ersetzen weder die Anzeigen im Fahrzeug noch eine "
    "Prüfung in der Werkstatt. Bediene die App nicht während der Fahrt.<br><br>"
    "<b>5. Verfügbarkeit</b><br>"
    "Wir bemühen uns um einen störungsfreien Betrieb, können ihn aber nicht zu jeder Zeit "
    "zusichern. Wartung, Störungen des Netzes oder des Servers können die Nutzung "
    "vorübergehend einschränken.<br><br>"
    "<b>6. Haftung</b><br>"
    "Wir haften unbeschränkt für Vorsatz und grobe Fahrlässigkeit. Für leichte "
    "Fahrlässigkeit haften wir nur bei der Verletzung wesentlicher Pflichten und begrenzt "
    "auf den vorhersehbaren Schaden.<br><br>"
    "<b>7. Kündigung</b><br>"
    "Du kannst die Nutzung jederzeit beenden und die Löschung deines Kontos verlangen. "
    "Mit dem Konto werden auch deine gespeicherten Dashboards gelöscht.<br><br>"
    "<b>8. Änderungen</b><br>"
    "Ändern sich diese Bedingungen, bitten wir dich bei der nächsten Anmeldung erneut um "
    "deine Zustimmung.";

// Shown with the text below in the second panel, and like the other title read out as it stands.
inline constexpr const char* PrivacyTitle = "Datenschutzhinweise (DSGVO)";

// Follows the same rules for spaces and breaks as the terms. The sections describe how the app
// treats e-mail address, password, location and saved layouts, so a change to what is stored or
// sent needs a matching change here. The section numbers are typed by hand and no section refers
// to another by number, so inserting one only means renumbering those after it.
inline constexpr const char* Privacy =
    "<b>1. Verantwortlich</b><br>"
    "Verantwortlich für die Verarbeitung deiner Daten ist der Betreiber des Servers, bei dem "
    "du dein Konto anlegst. Bei der eingebauten Variante bleiben alle Daten auf diesem "
    "Gerät.<br><br>"
    "<b>2. Welche Daten wir verarbeiten</b><br>"
    "Deine E-Mail-Adresse, dein Passwort als nicht umkehrbarer Hashwert, die Anordnung "
    "deiner Dashboards je Seriennummer sowie deine Fahrwertung, wenn du sie sendest. Für "
    "die Kraftstoffpreise wird dein ungefährer Standort an den Preisdienst übermittelt.<br><br>"
    "<b>3. Zweck und Rechtsgrundlage</b><br>"
    "Wir verarbeiten die Daten, um dir die App bereitzustellen (Art. 6 Abs. 1 lit. b DSGVO). "
    "Den Standort nutzen wir nur mit deiner Einwilligung (Art. 6 Abs. 1 lit. a DSGVO), die "
    "du in den Einstellungen deines Geräts jederzeit widerrufen kannst.<br><br>"
    "<b>4. Speicherung auf dem Gerät</b><br>"
    "Deine Zustimmungen und, wenn du angemeldet bleiben willst, deine E-Mail-Adresse werden "
    "in den Einstellungen der App gespeichert. Das Passwort liegt nur im geschützten "
    "Schlüsselspeicher deines Systems oder verschlüsselt in einer Datei, die nur du lesen "
    "kannst.<br><br>"
    "<b>5. Speicherdauer</b><br>"
    "Wir speichern deine Daten, solange dein Konto besteht. Löschst du eine Produktseite, "
    "wird auch ihre gespeicherte Anordnung gelöscht.<br><br>"
    "<b>6. Weitergabe</b><br>"
    "Wir geben deine Daten nicht an Dritte weiter und verkaufen sie nicht. Öffnest du eine "
    "Tankstelle im Kartendienst, gelten dort dessen Datenschutzbestimmungen.<br><br>"
    "<b>7. Deine Rechte</b><br>"
    "Du hast das Recht auf Auskunft, Berichtigung, Löschung, Einschränkung der "
    "Verarbeitung, Datenübertragbarkeit und Widerspruch sowie das Recht, dich bei einer "
    "Datenschutz-Aufsichtsbehörde zu beschweren.";

}  // namespace vornik::screens::legal
