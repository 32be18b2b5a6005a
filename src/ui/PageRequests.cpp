#include "ui/PageRequests.h"

#include "engine/EngineBrowser.h"
#include "ui/Downloads.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>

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
    return QDesktopServices::openUrl(url);
}

bool AskLogin(QWidget* parent, const QString& host, const QString& realm, bool proxy, QString& userName,
              QString& password)
{
    if (auto hook = LoginHook())
        return hook(host, realm, proxy, userName, password);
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
    auto* user = new QLineEdit(&dialog);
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
    QObject::connect(&browser, &TWVBrowser::AuthenticationRequested, context,
                     [parent](TWVAuthenticationRequestedEventArgs& args) {
        QString user;
        QString password;
        if (!AskLogin(parent.data(), args.Host, args.Realm, args.Proxy, user, password))
            return;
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
