/*
 * Installs the toolkit's German translations and reads button texts back from a file dialog and a
 * message box. The dialogs are built only after the install, and the translators are deleted
 * before a last dialog is checked for English.
 */
#include "ui/ToolkitSetup.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace lv {

// Qt's own dialogs speak German once the toolkit's translations are in:
// the buttons of a file dialog and of a message box.
TEST(ToolkitTranslationsTest, QtDialogsSpeakGerman)
{
    EXPECT_EQ(InstallToolkitTranslations("en"), 0);
    // Everything below depends on the translations being in, so a result other than 2 ends the
    // test here.
    ASSERT_EQ(InstallToolkitTranslations("de"), 2)
        << "qt6-translations-l10n missing (scripts/setup.sh installs it)";

    QFileDialog dialog;
    // A native dialog would have no Qt button box to search.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    // Without the mnemonic marks, which the translation places as it likes.
    const auto shown = [](const QAbstractButton* b) { return b ? b->text().remove(QLatin1Char('&')) : QString(); };
    QStringList texts;
    for (const QPushButton* b : buttons->findChildren<QPushButton*>())
        texts << shown(b);
    EXPECT_TRUE(texts.contains(QStringLiteral("Speichern"))) << texts.join(QLatin1Char('|')).toStdString();
    QMessageBox box(QMessageBox::Question, QStringLiteral("T"), QStringLiteral("F"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // A missing button reads as an empty string through shown, so the comparison fails without
    // touching a null pointer.
    EXPECT_EQ(shown(box.button(QMessageBox::Yes)), QStringLiteral("Ja"));
    EXPECT_EQ(shown(box.button(QMessageBox::No)), QStringLiteral("Nein"));
    EXPECT_EQ(shown(box.button(QMessageBox::Cancel)), QStringLiteral("Abbrechen"));

    // Deleting a translator also takes it out of the application, so dialogs built from here on,
    // in later tests too, get Qt's English source texts.
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly))
        delete t;
    QFileDialog english;
    english.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_EQ(english.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text(),
              QStringLiteral("Cancel"));
}

} // namespace lv
