// The map browser on Qt WebEngine, built as a module of its own (see browser_engine.h).
#include "platform/browser/browser_engine.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <mutex>
#include <optional>

#include "platform/browser/error_page.h"
#include "platform/debug/log.h"

namespace zv::browser {

namespace {

constexpr char kComponent[] = "browser";

// A leading slash marks a local path. fromLocalFile keeps characters such as # and ? as part of
// the file name, where parsing the text as a URL would cut it there.
QUrl ToUrl(const std::string& url) {
    if (!url.empty() && url.front() == '/') return QUrl::fromLocalFile(QString::fromStdString(url));
    return QUrl(QString::fromStdString(url));
}

// Sees every request of the page (the page's own files too), for the request log of tests.
class RequestLog : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        std::function<void(const std::string&)> observer;
        {
            // The observer is copied under the lock and called after its release, so it may call
            // SetObserver itself without a deadlock.
            std::lock_guard guard(lock_);
            observer = observer_;
        }
        if (observer) observer(info.requestUrl().toString().toStdString());
    }
    void SetObserver(std::function<void(const std::string&)> observer) {
        std::lock_guard guard(lock_);
        observer_ = std::move(observer);
    }

private:
    std::mutex lock_;
    std::function<void(const std::string&)> observer_;
};

// The page's dialogs are never shown: each is answered as cancelled at once.
class MapPage : public QWebEnginePage {
public:
    MapPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}
    std::function<void(int, const std::string&)> console;

protected:
    void javaScriptAlert(const QUrl&, const QString&) override { zv::log::Debug(kComponent, "ALERT\n"); }
    bool javaScriptConfirm(const QUrl&, const QString&) override {
        zv::log::Debug(kComponent, "CONFIRM\n");
        return false;
    }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override {
        const std::string text = message.toStdString();
        zv::log::Debug(kComponent, "console %d: %s (%s:%d)\n", static_cast<int>(level), text.c_str(),
                       source.toStdString().c_str(), line);
        if (console) console(static_cast<int>(level), text);
    }
};

// Runs one load at a time. Start clears ready_ and sets loading_; a successful load with nothing
// pending sets ready_ again. An address given during a load waits in pending_ until that load has
// ended.
class QtMapBrowser final : public MapBrowser {
public:
    // The interceptor is made a child of the profile and the page a child of the view, so the
    // destructor needs to delete just the view and the profile.
    explicit QtMapBrowser(QWidget* host)
        : profile_(new QWebEngineProfile()), requests_(new RequestLog(profile_)) {
        profile_->setUrlRequestInterceptor(requests_);
        view_ = new QWebEngineView(host);
        page_ = new MapPage(profile_, view_);
        // The engine's own error page is turned off because ShowErrorPage supplies one.
        page_->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        // Pages from local files cannot fetch remote content until SetRemoteContentAllowed(true).
        page_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        view_->setPage(page_);
        failure_ = new QLabel(host);
        failure_->setAlignment(Qt::AlignCenter);
        failure_->setWordWrap(true);
        failure_->setText(QStringLiteral("The map cannot be shown."));
        failure_->hide();
        // The view and the label share the host's layout; one is hidden while the other shows, so
        // the visible one fills the host.
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view_);
        layout->addWidget(failure_);
        view_->setGeometry(host->rect());

        // Using view_ as the context drops these connections when the view goes, so the lambdas
        // cannot run with a dangling this. The timers below rely on the same rule.
        QObject::connect(page_, &QWebEnginePage::loadingChanged, view_,
                         [this](const QWebEngineLoadingInfo& info) { OnLoading(info); });
        QObject::connect(page_, &QWebEnginePage::renderProcessTerminated, view_,
                         [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                             OnRenderGone(static_cast<int>(status), code);
                         });
    }

    ~QtMapBrowser() override {
        // If the host was destroyed first, it took the view along and the pointer is null, which
        // delete ignores.
        delete view_.data();  // the page with it, before its profile
        delete profile_;
    }

    bool IsBrowserReady() const override { return ready_; }
    // Stays set after the first successful load, even while a later page loads or after the render
    // process ends. The error page counts as such a load too.
    const MapBrowser* GetMainBrowser() const override { return loadedOnce_ ? this : nullptr; }

    void LoadPageUrl(const std::string& url) override {
        if (!page_) return;
        // Only the newest request survives: if B and then C are asked for while A loads, B is
        // never started.
        if (loading_) {
            pending_ = ToUrl(url);
            return;
        }
        Start(ToUrl(url));
    }

    void ExecuteScript(const std::wstring& text) override {
        // Scripts sent before the page is ready are dropped, not queued.
        if (page_ && ready_) page_->runJavaScript(QString::fromStdWString(text));
    }

    void EvaluateScript(const std::wstring& text, std::function<void(std::string)> result) override {
        // Unlike ExecuteScript this does not wait for ready_. With the page gone, result is never
        // called.
        if (!page_) return;
        page_->runJavaScript(
            QString::fromStdWString(text), [result = std::move(result)](const QVariant& value) {
                // Values other than strings arrive as an empty string: a script yielding 5 gives
                // "", one yielding String(5) gives "5".
                result(value.typeId() == QMetaType::QString ? value.toString().toStdString() : std::string());
            });
    }

    void SetRemoteContentAllowed(bool allowed) override {
        if (page_)
            page_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, allowed);
    }

    void SetFailureText(const std::wstring& text) override {
        if (failure_) failure_->setText(QString::fromStdWString(text));
    }

    void SetObservers(Observers observers) override {
        observers_ = std::move(observers);
        // The request observer goes to the interceptor and the console one to the page, each as a
        // copy, and a later call replaces both.
        requests_->SetObserver(observers_.request);
        if (page_) page_->console = observers_.console;
    }

    long RenderProcessId() const override { return page_ ? static_cast<long>(page_->renderProcessPid()) : 0; }
    bool RenderProcessEnded() const override { return renderGone_; }

private:
    // url is taken by value because callers pass *pending_, which the reset below destroys.
    void Start(QUrl url) {
        ready_ = false;
        loading_ = true;
        pending_.reset();
        // After a render process has ended the view is hidden behind the failure label; the next
        // load swaps them back.
        if (renderGone_) {
            renderGone_ = false;
            if (failure_) failure_->hide();
            if (view_) view_->show();
        }
        page_->load(url);
    }
    // The page asked for during the load that just ended, started once the browser has finished with it.
    void StartPending() {
        // Keeps loading_ set until the timer fires, so an address given in between replaces
        // pending_ and is the one started.
        loading_ = true;
        QTimer::singleShot(0, view_, [this] {
            // pending_ can be empty by now: if the render process ended meanwhile, loading_ was
            // cleared and a new LoadPageUrl went straight to Start, which resets it.
            if (pending_) Start(*pending_);
        });
    }

    // Main-frame loads only: a frame inside the page never makes it ready.
    void OnLoading(const QWebEngineLoadingInfo& info) {
        switch (info.status()) {
            case QWebEngineLoadingInfo::LoadStartedStatus:
                ready_ = false;
                loading_ = true;
                return;
            case QWebEngineLoadingInfo::LoadSucceededStatus:
                loading_ = false;
                // ready_ stays off, since the page just loaded is about to be replaced.
                if (pending_) return StartPending();
                ready_ = true;
                loadedOnce_ = true;
                return;
            // A stopped load with nothing pending leaves the browser not ready and shows no error
            // page.
            case QWebEngineLoadingInfo::LoadStoppedStatus:
                loading_ = false;
                if (pending_) StartPending();
                return;
            case QWebEngineLoadingInfo::LoadFailedStatus:
                loading_ = false;
                if (pending_) return StartPending();
                ShowErrorPage(info);
                return;
        }
    }

    void ShowErrorPage(const QWebEngineLoadingInfo& info) {
        const std::string url = info.url().toString().toStdString();
        const std::string error = info.errorString().toStdString();
        zv::log::Warning(kComponent, "the map page %s did not load: %s (%d)", url.c_str(), error.c_str(),
                         info.errorCode());
        loading_ = true;  // the error page's own load end makes the browser ready
        const QString html = QString::fromStdString(ErrorPageHtml(url, error, info.errorCode()));
        // Deferred so that the new load does not begin inside the signal handler of the failed
        // one. An address that arrives before the timer fires takes the place of the error page.
        QTimer::singleShot(0, view_, [this, html] {
            if (pending_) return Start(*pending_);
            page_->setHtml(html, QUrl(QStringLiteral("about:blank")));
        });
    }

    // Every termination status is treated alike; the values serve only the log.
    void OnRenderGone(int status, int code) {
        zv::log::Error(kComponent,
                       "the map's render process ended (status %d, code %d); the map is not shown", status,
                       code);
        ready_ = false;
        // Without this the next LoadPageUrl would wait for the end of a load that died with the
        // process. Cleared, it goes to Start, which brings the view back.
        loading_ = false;
        renderGone_ = true;
        if (view_) view_->hide();
        if (failure_) failure_->show();
    }

    // Must stay declared before requests_: members are built in this order, and the interceptor
    // takes the profile as its parent.
    QWebEngineProfile* profile_;
    RequestLog* requests_;
    // The view and the label are children of the host, which may destroy them before this object
    // goes. QPointer turns null then, hence the checks before use.
    QPointer<QWebEngineView> view_;
    QPointer<MapPage> page_;
    QPointer<QLabel> failure_;
    Observers observers_;
    bool ready_ = false;
    bool loading_ = false;
    bool loadedOnce_ = false;
    bool renderGone_ = false;
    std::optional<QUrl> pending_;
};

}  // namespace

}  // namespace zv::browser

// C linkage keeps the name unmangled, so it matches kCreateBrowserEntry, and default visibility
// exports it from the module. The loader puts the returned object in a unique_ptr.
extern "C" __attribute__((visibility("default"))) zv::browser::MapBrowser* zv_browser_create(QWidget* host) {
    return new zv::browser::QtMapBrowser(host);
}
