#include "ui/PageRequests.h"

#include "core/UserFolders.h"
#include "engine/EngineBrowser.h"
#include "ui/Downloads.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>

#include <memory>
#include <utility>

namespace lv {

namespace {

TExternalQuestionHook& QuestionHook()
{
    static TExternalQuestionHook hook;
    return hook;
}

TExternalLaunchHook& LaunchHook()
{
    static TExternalLaunchHook hook;
    return hook;
}

TLoginHook& LoginHook()
{
    static TLoginHook hook;
    return hook;
}

// Addresses for other programs can be long and are page-made; the question
// shows a readable piece of them.
QString Shortened(const QString& text, int max = 200)
{
    return text.size() <= max ? text : text.left(max) + QStringLiteral("…");
}

bool AskOpenExternal(QWidget* parent, const QString& text)
{
    if (auto hook = QuestionHook())
        return hook(text);
    QMessageBox box(QMessageBox::Question, QCoreApplication::translate("PageRequests", "Externes Programm öffnen?"), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QCoreApplication::translate("PageRequests", "Ja"));
    box.button(QMessageBox::No)->setText(QCoreApplication::translate("PageRequests", "Nein"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool LaunchExternal(const QUrl& url)
{
    if (auto hook = LaunchHook())
        return hook(url);
    // The desktop's opener, started with the user's own HOME: the program's
    // own points into the engine's profile.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    QProcess process;
    process.setProgram(opener);
    process.setArguments({url.toString(QUrl::FullyEncoded)});
    process.setProcessEnvironment(UserEnvironment());
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

bool AskLogin(QWidget* parent, const QString& host, const QString& realm, bool proxy, int refused,
              QString& userName, QString& password)
{
    if (auto hook = LoginHook())
        return hook(host, realm, proxy, refused, userName, password);
    QDialog dialog(parent);
    dialog.setWindowTitle(QCoreApplication::translate("PageRequests", "Anmeldung erforderlich"));
    auto* layout = new QFormLayout(&dialog);
    // Plain text: the realm is the server's and must not be read as markup.
    auto* intro = new QLabel((proxy ? QCoreApplication::translate("PageRequests", "Der Proxy %1 verlangt eine Anmeldung.")
                                    : QCoreApplication::translate("PageRequests", "Der Server %1 verlangt eine Anmeldung."))
                                 .arg(host),
                             &dialog);
    intro->setTextFormat(Qt::PlainText);
    layout->addRow(intro);
    if (!realm.isEmpty()) {
        auto* realmLabel =
            new QLabel(QCoreApplication::translate("PageRequests", "Bereich: %1").arg(Shortened(realm)), &dialog);
        realmLabel->setTextFormat(Qt::PlainText);
        realmLabel->setWordWrap(true);
        layout->addRow(realmLabel);
    }
    if (refused > 0) {
        auto* failed = new QLabel(QCoreApplication::translate("PageRequests",
                                                              "Die Anmeldung ist fehlgeschlagen: Benutzername oder "
                                                              "Passwort wurden nicht angenommen."),
                                  &dialog);
        failed->setObjectName(QStringLiteral("LoginFailed"));
        failed->setWordWrap(true);
        failed->setStyleSheet(QStringLiteral("color: #b00020; font-weight: bold;"));
        layout->addRow(failed);
    }
    auto* user = new QLineEdit(userName, &dialog);
    auto* secret = new QLineEdit(&dialog);
    secret->setEchoMode(QLineEdit::Password);
    layout->addRow(QCoreApplication::translate("PageRequests", "Benutzername:"), user);
    layout->addRow(QCoreApplication::translate("PageRequests", "Passwort:"), secret);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QCoreApplication::translate("PageRequests", "Anmelden"), QDialogButtonBox::AcceptRole)
        ->setDefault(true);
    buttons->addButton(QCoreApplication::translate("PageRequests", "Abbrechen"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (refused > 0 && !userName.isEmpty())
        secret->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    userName = user->text();
    password = secret->text();
    return true;
}

// What was reported for the page shown now.
struct TReported {
    QString Page;
    QSet<int> Kinds;
};

} // namespace

QString PermissionName(TWVPermissionKind kind)
{
    switch (kind) {
    case TWVPermissionKind::pkNotifications: return QCoreApplication::translate("PageRequests", "Benachrichtigungen");
    case TWVPermissionKind::pkGeolocation: return QCoreApplication::translate("PageRequests", "Standort");
    case TWVPermissionKind::pkMicrophone: return QCoreApplication::translate("PageRequests", "Mikrofon");
    case TWVPermissionKind::pkCamera: return QCoreApplication::translate("PageRequests", "Kamera");
    case TWVPermissionKind::pkCameraAndMicrophone: return QCoreApplication::translate("PageRequests", "Kamera und Mikrofon");
    case TWVPermissionKind::pkPointerLock: return QCoreApplication::translate("PageRequests", "Mauszeiger");
    case TWVPermissionKind::pkScreenSharing: return QCoreApplication::translate("PageRequests", "Bildschirm");
    case TWVPermissionKind::pkProtocolHandler: return QCoreApplication::translate("PageRequests", "Adress-Schemata");
    case TWVPermissionKind::pkFileSystem: return QCoreApplication::translate("PageRequests", "lokale Dateien");
    case TWVPermissionKind::pkClipboard: return QCoreApplication::translate("PageRequests", "Zwischenablage");
    case TWVPermissionKind::pkLocalFonts: return QCoreApplication::translate("PageRequests", "lokale Schriften");
    case TWVPermissionKind::pkOther: break;
    }
    return QCoreApplication::translate("PageRequests", "eine Gerätefunktion");
}

void WatchPageRequests(TWVBrowser& browser, QWidget* dialogParent, TPageReport report)
{
    QPointer<QWidget> parent(dialogParent);
    // The dialogs' widget is the receiver: once it is gone, nothing is asked or reported.
    QObject* context = dialogParent ? static_cast<QObject*>(dialogParent) : &browser;
    TWVBrowser* sender = &browser;
    auto reported = std::make_shared<TReported>();
    QObject::connect(&browser, &TWVBrowser::PermissionRequested, context,
                     [reported, report, sender](const TWVPermissionRequestedEventArgs& args) {
        // Once per page: a page that asks again and again is not reported again.
        const QString page = sender->Source();
        if (page != reported->Page) {
            reported->Page = page;
            reported->Kinds.clear();
        }
        if (reported->Kinds.contains(int(args.Kind)))
            return;
        reported->Kinds.insert(int(args.Kind));
        if (report)
            report(QCoreApplication::translate("PageRequests", "Zugriff auf %1 verweigert")
                       .arg(PermissionName(args.Kind))
                       .toUtf8());
    });
    QObject::connect(&browser, &TWVBrowser::ExternalSchemeRequested, context,
                     [parent](const TWVExternalSchemeRequestedEventArgs& args) {
        // Only what the page itself navigates to; a frame of it asks nothing.
        if (!args.MainFrame)
            return;
        const QString text = QCoreApplication::translate("PageRequests",
                                                         "Die Seite möchte eine Adresse mit \"%1:\" an ein "
                                                         "anderes Programm übergeben:\n\n%2\n\nExternes "
                                                         "Programm öffnen?")
                                 .arg(args.Scheme, Shortened(args.Uri));
        // One question at a time: a page that keeps asking while the
        // question is open gets no second one (and no program).
        static bool asking = false;
        if (asking)
            return;
        asking = true;
        const bool open = AskOpenExternal(parent.data(), text);
        asking = false;
        if (open)
            LaunchExternal(QUrl(args.Uri, QUrl::StrictMode));
    });
    // The engine asks again for the same host and realm when the server
    // turned the answer down; it does so before the navigation completes.
    struct TLogin {
        QString Key;       // host and realm of the last answer given
        QString UserName;
        int Refused = 0;
        bool Answered = false;
    };
    auto login = std::make_shared<TLogin>();
    QObject::connect(&browser, &TWVBrowser::NavigationCompleted, context, [login] { *login = TLogin(); });
    QObject::connect(&browser, &TWVBrowser::AuthenticationRequested, context,
                     [parent, login, report](TWVAuthenticationRequestedEventArgs& args) {
        const QString key = (args.Proxy ? QStringLiteral("proxy ") : QStringLiteral("server "))
            + args.Host + QLatin1Char('\n') + args.Realm;
        if (login->Answered && login->Key == key) {
            ++login->Refused;
        } else {
            *login = TLogin();
            login->Key = key;
        }
        login->Answered = false;
        if (login->Refused >= MaxLoginRefusals) {
            // Cancelled: the page shows the server's refusal.
            if (report)
                report(QCoreApplication::translate("PageRequests",
                                                   "Anmeldung bei %1 %2-mal abgelehnt, es wird nicht weiter gefragt")
                           .arg(args.Host)
                           .arg(login->Refused)
                           .toUtf8());
            *login = TLogin();
            return;
        }
        QString user = login->UserName;
        QString password;
        if (!AskLogin(parent.data(), args.Host, args.Realm, args.Proxy, login->Refused, user, password))
            return;
        login->Answered = true;
        login->UserName = user;
        args.UserName = std::move(user);
        args.Password = std::move(password);
        args.Accept = true;
    });
    WatchDownloads(browser, dialogParent, report);
}

TExternalQuestionHook SetExternalQuestionHook(TExternalQuestionHook hook)
{
    return std::exchange(QuestionHook(), std::move(hook));
}

TExternalLaunchHook SetExternalLaunchHook(TExternalLaunchHook hook)
{
    return std::exchange(LaunchHook(), std::move(hook));
}

TLoginHook SetLoginHook(TLoginHook hook)
{
    return std::exchange(LoginHook(), std::move(hook));
}

} // namespace lv
