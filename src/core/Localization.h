#pragma once

#include "core/Files.h"
#include "core/ObjectList.h"
#include "core/OwnedObject.h"

#include <QByteArray>
#include <QHash>

#include <cstdint>
#include <vector>

class QObject;

// Localization layer: texts are written in one language, tagged with its
// Windows primary language id, and the environment answers with the text to
// show. No string sets are registered in this program, so every text comes
// back as written.

namespace lv {

inline constexpr std::uint8_t LangGerman = 7;
inline constexpr std::uint8_t LangEnglish = 9;

struct TLngStrRec {
    QByteArray Text;
    std::uint8_t LanguageId = 0;
};

// One registered set of translations: for each language it covers, the
// translated texts keyed by the text as written in the source.
class TLngStringSet : public TOwnedObject {
public:
    void AddText(std::uint8_t language, const QByteArray& sourceText, const QByteArray& text);
    bool HasLanguage(std::uint8_t language) const;
    // The translation of sourceText into language, or null.
    const QByteArray* FindText(std::uint8_t language, const QByteArray& sourceText) const;

private:
    QHash<std::uint8_t, QHash<QByteArray, QByteArray>> FTexts;
};

// The components of one form or frame (Root) whose texts follow the display
// language. The components are watched, not owned.
class TLngComponentBinding : public TOwnedObject {
public:
    explicit TLngComponentBinding(const QObject* root) : Root(root) {}

    bool Contains(const QObject* component) const;
    // Removes every entry of the component; false when it was not bound.
    bool RemoveComponent(const QObject* component);

    const QObject* Root;
    std::vector<const QObject*> Components;
};

class TLngEnvironment : public TObject {
public:
    ~TLngEnvironment() override;

    TObjectOwnerList StringSets;         // of TLngStringSet
    TObjectOwnerList ComponentBindings;  // of TLngComponentBinding
    std::uint8_t CurrentLanguage = 0;    // 0: not yet determined
    std::uint8_t FallbackLanguage = LangEnglish;
};

// The low byte of the user's UI language id, read once at start-up.
extern std::uint8_t UserLanguageId;

// The one environment of the process; null until InitLngEnvironment.
extern TLngEnvironment* LngEnvironment;

// Reads UserLanguageId and then creates LngEnvironment (once); run before the
// main window exists. The environment lives until the process ends.
void InitLngEnvironment();

// Fills rec with the text to show and its language. Without an environment,
// for an empty text, for the neutral languages 0 and 176, or while no display
// language is known, that is the text as given with sourceLanguage.
void TranslateString(TLngEnvironment* env, TLngStrRec& rec, const QByteArray& text,
                     std::uint8_t sourceLanguage);

// The display language: userLanguage when a string set has texts in it,
// else English when a set has English texts, else 0 (also with no sets).
std::uint8_t DetermineLanguage(const TLngEnvironment* env,
                               std::uint8_t userLanguage = UserLanguageId);

// The language the program's dialogs speak: the display language when one
// is determined, else German, the language every text is written in.
std::uint8_t DialogLanguageId(const TLngEnvironment* env, std::uint8_t userLanguage = UserLanguageId);

// The language's tag for the toolkit's translation files and the engine:
// "de" for 7, "en" for 9; empty for the others (the program has no texts in them).
QByteArray LanguageTag(std::uint8_t language);

// The Accept-Language header for a tag: "de-DE,de;q=0.9" for "de",
// "en-US,en;q=0.9" for "en", the tag alone for others; empty for none.
QByteArray AcceptLanguageFor(const QByteArray& tag);

// Removes a component from the binding of the nearest form or frame above it
// that holds it (the component is about to be freed).
void ForgetComponent(TLngEnvironment* env, const QObject* component);

// The settings of the one shared PDF save dialog, kept apart from the dialog
// widget, which takes them over before each use and hands the chosen file
// back in FileName.
struct TPdfSaveDialogState {
    bool Created = false;          // prepared once; later calls keep the rest
    bool OverwritePrompt = false;  // ask before replacing an existing file
    QByteArray Title;
    QByteArray Filter;             // "PDF (*.pdf)|*.pdf"
    QByteArray DefaultExt;         // with its leading dot
    QByteArray FileName;           // proposed now, or chosen last time
};

// Prepares the dialog for the next use. First use: title "PDF speichern",
// the filter, ".pdf", and as file name the file-name part of suggestedName
// (extension included), or "Dokument" without a suggestion. Later uses: the
// file-name part of suggestedName, or of the name the dialog holds when none
// is given, becomes the file name without its extension when that extension
// is ".pdf" in any case; otherwise the file name stays. The default extension
// puts ".pdf" back when the user confirms.
void PreparePdfSaveDialog(TPdfSaveDialogState& dialog, const QByteArray& suggestedName,
                          TPathStyle style, TLngEnvironment* env = LngEnvironment);

} // namespace lv
