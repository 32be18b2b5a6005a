/*
 * Checks how a browser window carries a page's title into its caption and the application title,
 * and which frames it accepts as its own. The fixture gives every test a fresh form with a known
 * caption and two sibling frames under its central widget. The title tests switch TitleInCaption
 * on, send titles through ShowDocumentTitle and compare both texts with the start values. The
 * remaining tests cover the base hooks, which do nothing, and the frame lookup.
 */
#include "ui/WebViewForm.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace lv {
namespace {

const QString StartCaption = QStringLiteral("Lanternview");
// Differs from the caption so that a restore which mixes up the two saved texts is noticed.
const QString StartAppTitle = QStringLiteral("Lanternview App");
const QString DisplayName = QStringLiteral("Lanternview");

class WebViewFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The display name and the application title are shared by the whole process, so they are
        // saved here and put back in TearDown to keep tests independent.
        savedDisplayName = QGuiApplication::applicationDisplayName();
        savedAppTitle = TWebViewForm::ApplicationTitle();
        QGuiApplication::setApplicationDisplayName(DisplayName);
        TWebViewForm::SetApplicationTitle(StartAppTitle);
        form = std::make_unique<TWebViewForm>();
        form->setWindowTitle(StartCaption);
        auto* central = new QWidget(form.get());
        // The form takes ownership of the central widget, and the frames are its children, so all
        // of them go when the form is reset.
        form->setCentralWidget(central);
        frameA = new TFrameBase(central);
        frameB = new TFrameBase(central);
    }
    void TearDown() override
    {
        form.reset();
        QGuiApplication::setApplicationDisplayName(savedDisplayName);
        TWebViewForm::SetApplicationTitle(savedAppTitle);
    }

    QString Caption() const { return form->windowTitle(); }
    static QString AppTitle() { return TWebViewForm::ApplicationTitle(); }

    QString savedDisplayName;
    QString savedAppTitle;
    std::unique_ptr<TWebViewForm> form;
    TFrameBase* frameA = nullptr;
    TFrameBase* frameB = nullptr;
};

TEST_F(WebViewFormTest, WithoutTitleInCaptionNothingChanges)
{
    ASSERT_FALSE(form->TitleInCaption);
    form->ShowDocumentTitle(frameA, "Seite");
    form->ShowDocumentTitle(frameA, "");
    EXPECT_EQ(Caption(), StartCaption);
    EXPECT_EQ(AppTitle(), StartAppTitle);
    // Empty saved texts show that with the option off the form does not even remember the caption.
    EXPECT_TRUE(form->SavedCaption.isEmpty());
    EXPECT_TRUE(form->SavedAppTitle.isEmpty());
}

// One title as raw UTF-8 bytes and the text that caption and application title must both show for
// it.
struct TitleCase {
    const char* name;
    QByteArray title;
    QString shown;
};

// GoogleTest finds this by argument lookup and uses it to print a failing case by name.
void PrintTo(const TitleCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShowDocumentTitleTest : public WebViewFormTest,
                              public ::testing::WithParamInterface<TitleCase> {};

TEST_P(ShowDocumentTitleTest, CaptionAndAppTitleFollowTheTitle)
{
    form->TitleInCaption = true;
    form->ShowDocumentTitle(frameA, GetParam().title);
    EXPECT_EQ(Caption(), GetParam().shown);
    EXPECT_EQ(AppTitle(), GetParam().shown);
    EXPECT_EQ(form->SavedCaption, StartCaption);
    EXPECT_EQ(form->SavedAppTitle, StartAppTitle);
}

// Blanks, tabs and line ends are trimmed at both ends. A title of 80 characters stays whole, while
// one of 100 becomes its first 80 plus "...", 83 in all.
INSTANTIATE_TEST_SUITE_P(Titles, ShowDocumentTitleTest, ::testing::Values(
    TitleCase{"Plain", "Beispiel", "Beispiel"},
    TitleCase{"Trimmed", "  \tBeispiel \r\n", "Beispiel"},
    TitleCase{"Exactly80", QByteArray(80, 'a'), QString(80, u'a')},
    TitleCase{"Cut100", QByteArray(100, 'a'), QString(80, u'a') + "..."},
    // Cut by characters, not bytes: 100 umlauts are 200 bytes.
    TitleCase{"CutUtf8", QByteArray("\xC3\xA4").repeated(100), QString(80, u'\u00E4') + "..."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebViewFormTest, BlankTitleRestoresWhatWasShownBeforeTheFirstTitle)
{
    form->TitleInCaption = true;
    form->ShowDocumentTitle(frameA, "Erste Seite");
    // Changes the caption behind the form's back. If the second title saved again, this text would
    // replace StartCaption and come back on the blank title.
    form->setWindowTitle("changed meanwhile");
    form->ShowDocumentTitle(frameA, "Zweite Seite");
    // Saved once, at the first title, never refreshed.
    EXPECT_EQ(form->SavedCaption, StartCaption);
    EXPECT_EQ(Caption(), "Zweite Seite");

    // Blanks alone count as no title, as the trimming leaves nothing.
    form->ShowDocumentTitle(frameA, "   ");
    EXPECT_EQ(Caption(), StartCaption);
    EXPECT_EQ(AppTitle(), StartAppTitle);
    // A second blank title in a row must leave the restored caption as it is.
    form->ShowDocumentTitle(frameA, "");
    EXPECT_EQ(Caption(), StartCaption);
}

TEST_F(WebViewFormTest, CaptionIsAlwaysTheCurrentTitleNeverThePreviousOne)
{
    form->TitleInCaption = true;
    const std::pair<QByteArray, QString> steps[] = {
        {"Loading 1000", "Loading 1000"},
        {"Done 1000", "Done 1000"},
        {"", StartCaption},
        {"Log", "Log"},
    };
    // The caption is checked after every step, so one that lags a title behind fails at once. The
    // blank step shows that a new title is still accepted after a restore.
    for (const auto& [title, caption] : steps) {
        form->ShowDocumentTitle(frameA, title);
        EXPECT_EQ(Caption(), caption) << title.constData();
        // Qt appends its display name to every caption it formats: it stays
        // the program's name whatever the page is called.
        EXPECT_EQ(QGuiApplication::applicationDisplayName(), DisplayName);
    }
    EXPECT_EQ(AppTitle(), "Log");
}

TEST_F(WebViewFormTest, BlankTitleBeforeAnyTitleKeepsTheCaption)
{
    form->TitleInCaption = true;
    // Nothing has been saved yet, so a restore here would wipe the caption with an empty text.
    form->ShowDocumentTitle(frameA, "");
    EXPECT_EQ(Caption(), StartCaption);
    EXPECT_EQ(AppTitle(), StartAppTitle);
}

TEST_F(WebViewFormTest, BackgroundFramesDoNotReachTheCaption)
{
    form->TitleInCaption = true;
    form->ActiveFrame = frameA;
    // Once an active frame is set, another frame's title is dropped before anything is saved, so
    // SavedCaption stays empty.
    form->ShowDocumentTitle(frameB, "Hintergrund");
    form->ShowDocumentTitle(frameB, "");
    EXPECT_EQ(Caption(), StartCaption);
    EXPECT_TRUE(form->SavedCaption.isEmpty());

    form->ShowDocumentTitle(frameA, "Vordergrund");
    EXPECT_EQ(Caption(), "Vordergrund");
    // A blank title from the background must not trigger the restore either.
    form->ShowDocumentTitle(frameB, "");
    EXPECT_EQ(Caption(), "Vordergrund");
}

TEST_F(WebViewFormTest, WithoutActiveFrameEveryFrameCounts)
{
    form->TitleInCaption = true;
    // With ActiveFrame null there is nothing to compare the sender with, so any frame gets
    // through, even a null one.
    form->ShowDocumentTitle(frameB, "B");
    EXPECT_EQ(Caption(), "B");
    form->ShowDocumentTitle(nullptr, "ohne Frame");
    EXPECT_EQ(Caption(), "ohne Frame");
}

TEST_F(WebViewFormTest, FreedActiveFrameIsForgotten)
{
    form->ActiveFrame = frameA;
    // The form must notice the deletion by itself. A stale pointer here would keep blocking frameB
    // as a background frame, whereas null lets its title through.
    delete frameA;
    frameA = nullptr;
    EXPECT_EQ(form->ActiveFrame, nullptr);
    form->TitleInCaption = true;
    form->ShowDocumentTitle(frameB, "B");
    EXPECT_EQ(Caption(), "B");
}

TEST_F(WebViewFormTest, BaseHooksIgnoreEveryRequest)
{
    // The base versions report failure or return null, and the ones without a result must leave
    // the active frame and the caption alone.
    EXPECT_FALSE(form->EnsureBrowser());
    EXPECT_EQ(form->NewBrowserFrame(), nullptr);
    EXPECT_FALSE(form->ShowStartPage(false));
    EXPECT_FALSE(form->ShowStartPage(true));
    form->CloseBrowserFrame();
    form->ShowNavigationArea();
    form->FocusBrowser();
    form->GoToAddress("  example.org ");
    EXPECT_EQ(form->ActiveFrame, nullptr);
    EXPECT_EQ(Caption(), StartCaption);

    TTabBarFrame_Base bar;
    bar.UpdateTabCaption(frameA);
    EXPECT_NE(qobject_cast<TFrameBase*>(&bar), nullptr);
}

TEST_F(WebViewFormTest, HasFrameKnowsOnlyTheWindowsOwnFrames)
{
    EXPECT_TRUE(form->HasFrame(frameA));
    EXPECT_TRUE(form->HasFrame(frameB));

    // A frame nested in a frame.
    auto* nested = new TTabBarFrame_Base(frameA);
    EXPECT_TRUE(form->HasFrame(nested));

    TWebViewForm other;
    auto* foreign = new TFrameBase(&other);
    EXPECT_FALSE(form->HasFrame(foreign));

    // Has no parent at all and so belongs to no window.
    TFrameBase loose;
    EXPECT_FALSE(form->HasFrame(&loose));
    EXPECT_FALSE(form->HasFrame(nullptr));
    // The form and its central widget are part of the window but are not frames, so being in the
    // tree is not enough.
    EXPECT_FALSE(form->HasFrame(form.get()));
    EXPECT_FALSE(form->HasFrame(form->centralWidget()));

    // A frame inside a dialog that the window owns belongs to the dialog.
    auto* dialog = new QDialog(form.get());
    auto* inDialog = new TFrameBase(dialog);
    EXPECT_FALSE(form->HasFrame(inDialog));

    // A freed frame is not found, and its old address is never dereferenced.
    const QObject* gone = frameB;
    delete frameB;
    frameB = nullptr;
    EXPECT_FALSE(form->HasFrame(gone));
}

} // namespace
} // namespace lv
