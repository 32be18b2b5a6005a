// The script slots of the browser control: up to 16 scripts outstanding,
// each known to the engine by its slot number.
#include "browser/WebView.h"

#include "browser/MessageBoxes.h"

namespace lv {

TScriptExecutionRec* TWebView::AcquireScriptSlot()
{
    for (int index = 0; index < ScriptSlotCount; ++index) {
        TScriptExecutionRec& slot = Scripts[index];
        if (slot.InCallback)
            continue;
        const bool orphaned = slot.State == ssRunning && (!slot.Browser || slot.Browser != Browser);
        if (slot.State != ssFree && slot.State != ssCompleted && !orphaned)
            continue;
        slot = TScriptExecutionRec{};
        slot.ExecutionID = index + 1;
        slot.WebView = this;
        return &slot;
    }
    return nullptr;
}

bool TWebView::RunScript(const QString& script, TScriptCallback callback)
{
    if (!Browser)
        return false;
    TScriptExecutionRec* slot = AcquireScriptSlot();
    if (!slot) {
        ShowMessageBox(QStringLiteral("There are already 16 scripts running."));
        return false;
    }
    slot->State = ssRunning;
    slot->Browser = Browser;
    slot->Script = script;
    slot->Callback = std::move(callback);
    if (!Browser->ExecuteScript(slot->Script, slot->ExecutionID)) {
        slot->State = ssFree;
        return false;
    }
    return true;
}

void TWebView::ScriptCompleted(TWVBrowser* /*sender*/, bool ok, const QString& resultJson, int executionId)
{
    // Id 0: a script started on the engine directly, outside the slots.
    if (executionId < 1)
        return;
    if (executionId > ScriptSlotCount) {
        ShowMessageBox(QStringLiteral("ExecutionID not valid."));
        return;
    }
    TScriptExecutionRec& slot = Scripts[executionId - 1];
    if (!slot.Callback) {
        slot.State = ssFree;
        return;
    }
    if (slot.WebView != this) {
        slot.State = ssFree;
        ShowMessageBox(QStringLiteral("WebView does not match."));
        return;
    }
    slot.State = ssCompleted;
    slot.Ok = ok;
    slot.ResultJson = resultJson;
    // The slot stays taken while its callback runs: a script the callback
    // starts gets another slot instead of overwriting this one. A copy: the
    // callback may close the tab, and with it this control and the slot that
    // holds the callback.
    const TScriptCallback callback = slot.Callback;
    QPointer<TWebView> self(this);
    slot.InCallback = true;
    callback(&slot);
    if (self)
        slot.InCallback = false;
}

} // namespace lv
