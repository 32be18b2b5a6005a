// A conversion's page on the window's engine (Qt WebEngine): a hidden frame
// of the window with its browser control, seen through the conversion's page
// interface. The frame goes with the page.
#pragma once

#include "engine/ConversionEngine.h"
#include "engine/EngineBrowser.h"
#include "ui/SimpleBrowserFrame.h"

#include <QPointer>

namespace lv {

class TFrameConversionPage final : public TConversionPage {
    Q_OBJECT
public:
    // frame: a frame whose browser exists; with ownsFrame the frame goes
    // with the page (a batch job's), else it stays the window's.
    TFrameConversionPage(TWebViewSimpleFrame* frame, bool ownsFrame, QObject* parent = nullptr);
    ~TFrameConversionPage() override;

    TWebViewSimpleFrame* Frame() const { return FFrame; }

    void Load(const QString& url) override;
    void Evaluate(const QString& expression) override;
    void Print(const TPdfPageOptions& options) override;
    void Abandon() override;
    bool MustOutliveEngine() const override { return FMustOutlive; }

private:
    QPointer<TWebViewSimpleFrame> FFrame;
    QPointer<TWVBrowser> FBrowser;
    bool FOwnsFrame = false;
    bool FMustOutlive = false;
};

} // namespace lv
