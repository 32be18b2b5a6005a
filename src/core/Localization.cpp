#include "core/Localization.h"

#include "core/SystemLanguage.h"

#include <QObject>

#include <algorithm>

namespace lv {

std::uint8_t UserLanguageId = 0;
TLngEnvironment* LngEnvironment = nullptr;

void TLngStringSet::AddText(std::uint8_t language, const QByteArray& sourceText, const QByteArray& text)
{
    FTexts[language].insert(sourceText, text);
}

bool TLngStringSet::HasLanguage(std::uint8_t language) const
{
    const auto it = FTexts.constFind(language);
    return it != FTexts.constEnd() && !it->isEmpty();
}

const QByteArray* TLngStringSet::FindText(std::uint8_t language, const QByteArray& sourceText) const
{
    const auto set = FTexts.constFind(language);
    if (set == FTexts.constEnd())
        return nullptr;
    const auto it = set->constFind(sourceText);
    return it == set->constEnd() ? nullptr : &it.value();
}

bool TLngComponentBinding::Contains(const QObject* component) const
{
    return std::find(Components.begin(), Components.end(), component) != Components.end();
}

bool TLngComponentBinding::RemoveComponent(const QObject* component)
{
    const auto old = Components.size();
    std::erase(Components, component);
    return Components.size() != old;
}

TLngEnvironment::~TLngEnvironment()
{
    // Bindings refer to texts of the string sets; they go first.
    ComponentBindings.Clear();
    StringSets.Clear();
}

void InitLngEnvironment()
{
    if (LngEnvironment)
        return;
    UserLanguageId = ReadUserLanguageId();
    LngEnvironment = new TLngEnvironment;
}

namespace {

QByteArray FileNamePart(const QByteArray& path, TPathStyle style)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const char c = path[i];
        if (c == '/' || (style == TPathStyle::Windows && (c == '\\' || c == ':')))
            return path.mid(i + 1);
    }
    return path;
}

bool IsNeutralLanguage(std::uint8_t language)
{
    return language == 0 || language == 176;
}

} // namespace

void TranslateString(TLngEnvironment* env, TLngStrRec& rec, const QByteArray& text,
                     std::uint8_t sourceLanguage)
{
    rec.Text = text;
    rec.LanguageId = sourceLanguage;
    if (!env)
        return;
    // Stays 0 while no string set exists, so this repeats on every call.
    if (env->CurrentLanguage == 0)
        env->CurrentLanguage = DetermineLanguage(env);
    if (text.isEmpty() || IsNeutralLanguage(sourceLanguage) || IsNeutralLanguage(env->CurrentLanguage)
        || sourceLanguage == env->CurrentLanguage)
        return;
    for (const std::uint8_t language : {env->CurrentLanguage, env->FallbackLanguage}) {
        if (language == sourceLanguage)
            return;
        for (const TObject* obj : env->StringSets) {
            const auto* set = dynamic_cast<const TLngStringSet*>(obj);
            if (!set)
                continue;
            if (const QByteArray* found = set->FindText(language, text)) {
                rec.Text = *found;
                rec.LanguageId = language;
                return;
            }
        }
    }
}

std::uint8_t DetermineLanguage(const TLngEnvironment* env, std::uint8_t userLanguage)
{
    if (!env)
        return 0;
    std::uint8_t result = 0;
    for (const TObject* obj : env->StringSets) {
        const auto* set = dynamic_cast<const TLngStringSet*>(obj);
        if (!set)
            continue;
        if (userLanguage != 0 && set->HasLanguage(userLanguage))
            return userLanguage;
        if (result == 0 && set->HasLanguage(LangEnglish))
            result = LangEnglish;
    }
    return result;
}

void PreparePdfSaveDialog(TPdfSaveDialogState& dialog, const QByteArray& suggestedName,
                          TPathStyle style, TLngEnvironment* env)
{
    TLngStrRec rec;
    if (!dialog.Created) {
        dialog.Created = true;
        dialog.OverwritePrompt = true;
        TranslateString(env, rec, QByteArrayLiteral("PDF speichern"), LangGerman);
        dialog.Title = rec.Text;
        dialog.Filter = QByteArrayLiteral("PDF (*.pdf)|*.pdf");
        dialog.DefaultExt = QByteArrayLiteral(".pdf");
        if (suggestedName.isEmpty()) {
            TranslateString(env, rec, QByteArrayLiteral("Dokument"), LangGerman);
            dialog.FileName = rec.Text;
        } else {
            dialog.FileName = FileNamePart(suggestedName, style);
        }
        return;
    }

    const QByteArray name = FileNamePart(suggestedName.isEmpty() ? dialog.FileName : suggestedName, style);
    // A dot that starts the name (".pdf" alone) is the name, not an extension.
    const qsizetype dot = name.lastIndexOf('.');
    if (dot > 0 && name.mid(dot).compare(".pdf", Qt::CaseInsensitive) == 0)
        dialog.FileName = name.left(dot);
}

std::uint8_t DialogLanguageId(const TLngEnvironment* env, std::uint8_t userLanguage)
{
    const std::uint8_t shown = DetermineLanguage(env, userLanguage);
    return IsNeutralLanguage(shown) ? LangGerman : shown;
}

QByteArray LanguageTag(std::uint8_t language)
{
    switch (language) {
    case LangGerman: return QByteArrayLiteral("de");
    case LangEnglish: return QByteArrayLiteral("en");
    default: return {};
    }
}

QByteArray AcceptLanguageFor(const QByteArray& tag)
{
    if (tag == "de")
        return QByteArrayLiteral("de-DE,de;q=0.9");
    if (tag == "en")
        return QByteArrayLiteral("en-US,en;q=0.9");
    return tag;
}

void ForgetComponent(TLngEnvironment* env, const QObject* component)
{
    if (!env || !component || env->ComponentBindings.Count() == 0)
        return;
    for (const QObject* above = component->parent(); above; above = above->parent()) {
        for (TObject* obj : env->ComponentBindings) {
            auto* binding = dynamic_cast<TLngComponentBinding*>(obj);
            if (binding && binding->Root == above && binding->RemoveComponent(component))
                return;
        }
    }
}

} // namespace lv
