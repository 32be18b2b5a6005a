// The toolbar's icons: the desktop's icon theme where it has the standard
// name, the program's own drawings where it has none.
#include "ui/MainActions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

namespace lv {
namespace {

// Restores the toolkit's icon theme after a test changed it.
class IconThemeScope {
public:
    IconThemeScope() : FName(QIcon::themeName()), FPaths(QIcon::themeSearchPaths()) {}
    ~IconThemeScope()
    {
        QIcon::setThemeSearchPaths(FPaths);
        QIcon::setThemeName(FName);
    }

private:
    QString FName;
    QStringList FPaths;
};

// A theme "lvtest" with a plain blue 24 px icon for each of names.
QString MakeTheme(const QTemporaryDir& dir, const QStringList& names)
{
    const QString root = dir.filePath(QStringLiteral("icons/lvtest"));
    QDir().mkpath(root + QLatin1String("/24x24/actions"));
    QFile index(root + QLatin1String("/index.theme"));
    if (!index.open(QIODevice::WriteOnly))
        return {};
    index.write("[Icon Theme]\nName=lvtest\nDirectories=24x24/actions\n\n"
                "[24x24/actions]\nSize=24\nContext=Actions\nType=Fixed\n");
    index.close();
    QImage blue(24, 24, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    for (const QString& name : names)
        blue.save(root + QLatin1String("/24x24/actions/") + name + QLatin1String(".png"));
    return dir.filePath(QStringLiteral("icons"));
}

bool HasRed(const QIcon& icon)
{
    const QImage image = icon.pixmap(32, 32).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200 && c.red() > 150 && c.green() < 90 && c.blue() < 90)
                return true;
        }
    return false;
}

TEST(MainActions, ToolbarIconsComeFromTheThemeWhereItHasThem)
{
    IconThemeScope scope;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString paths = MakeTheme(dir, {QStringLiteral("go-home"), QStringLiteral("application-pdf"),
                                          QStringLiteral("document-print")});
    ASSERT_FALSE(paths.isEmpty());
    QIcon::setThemeSearchPaths({paths});
    QIcon::setThemeName(QStringLiteral("lvtest"));

    QWidget window;
    TMainActions actions(&window);
    EXPECT_EQ(actions.Action(TCommand::Home)->icon().name(), QStringLiteral("go-home"));
    EXPECT_EQ(actions.Action(TCommand::SavePdf)->icon().name(), QStringLiteral("application-pdf"));
    EXPECT_EQ(actions.Action(TCommand::Print)->icon().name(), QStringLiteral("document-print"));
    // What the theme lacks, the program draws.
    for (TCommand c : {TCommand::Back, TCommand::Forward, TCommand::Stop, TCommand::Reload, TCommand::NewTab,
                       TCommand::Go, TCommand::CloseTab}) {
        EXPECT_FALSE(actions.Action(c)->icon().isNull()) << static_cast<int>(c);
        EXPECT_TRUE(actions.Action(c)->icon().name().isEmpty()) << static_cast<int>(c);
    }
}

TEST(MainActions, WithoutAThemeEveryToolbarButtonHasTheProgramsIcon)
{
    IconThemeScope scope;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QIcon::setThemeSearchPaths({dir.path()});
    QIcon::setThemeName(QStringLiteral("none-here"));

    QWidget window;
    TMainActions actions(&window);
    for (QAction* a : actions.ToolbarLeading() + actions.ToolbarTrailing())
        EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
    // The PDF button is a sheet with a red "PDF" label, unlike every other.
    EXPECT_TRUE(HasRed(actions.Action(TCommand::SavePdf)->icon()));
    EXPECT_FALSE(HasRed(actions.Action(TCommand::Home)->icon()));
    EXPECT_FALSE(HasRed(actions.Action(TCommand::Print)->icon()));
}

} // namespace
} // namespace lv
