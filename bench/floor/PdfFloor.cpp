// pdf-floor URL FILE: load the page, print it to FILE (A4, 10 mm margins),
// exit. Nothing else: the time it takes is the floor a converter on the same
// engine can reach.
#include <QApplication>
#include <QFile>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QUrl>
#include <QWebEnginePage>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    QApplication app(argc, argv);
    QWebEnginePage page;
    const QString file = QString::fromLocal8Bit(argv[2]);
    QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool ok) {
        if (!ok) {
            app.exit(4);
            return;
        }
        page.printToPdf(
            [&](const QByteArray& pdf) {
                QFile out(file);
                const bool written = !pdf.isEmpty() && out.open(QIODevice::WriteOnly)
                    && out.write(pdf) == pdf.size();
                app.exit(written ? 0 : 7);
            },
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                        QPageLayout::Millimeter));
    });
    page.load(QUrl::fromUserInput(QString::fromLocal8Bit(argv[1])));
    return app.exec();
}
