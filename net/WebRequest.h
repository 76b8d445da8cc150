#pragma once
// auto request = net::WebRequest::Get(net::WithQuery(url, {{"page", "2"}}), {});
// co_await engine::WaitFor(request);            // done in a later frame's network step
// if (request->Succeeded()) Use(request->Body()); else engine::Log::Error(request->Error());
//
// One HTTP transfer on the shared libcurl multi handle (see Network). A request is sent on
// creation and marked done only by the frame's network step, so its waiter always resumes
// on a later frame. Cancel stops the transfer at once; a cancelled request never reads as
// done. Redirects are followed (at most 5, http and https only), certificates are checked,
// a connection must be made within 15 s and a transfer that moves no byte for 30 s fails.
// A GET that gets no answer at all is asked once more on a new connection; a form never is.
// An error status keeps the server's own message in the error text ("HTTP/1.1 403 error:
// Senha incorreta."), bounded and with secrets redacted, so the text is safe to log.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <functional>
#include <string_view>

#include "engine/Result.h"
#include "engine/Routine.h"

namespace net {

// Name/value pairs of headers, query arguments or form fields, used in order.
using Pairs = std::vector<std::pair<std::string, std::string>>;

// `uri` + "?" + name=value pairs joined by "&"; names as given, values escaped.
std::string WithQuery(const std::string& uri, const Pairs& args);
// The pairs as an URL-encoded form body, in order.
std::string FormBody(const Pairs& fields);
// One path component: not empty, no "/" or "\", no "..", no NUL.
bool IsSafeFileName(const std::string& name);
// `text` escaped as one segment of a URL path: every byte but A-Z a-z 0-9 - . _ ~ as %XX.
std::string EscapePathSegment(const std::string& text);
// What the server said about an error: WordPress's JSON "message" (or "error", or the
// photo service's meta.error_message), else the first line of the body; at most 200 bytes.
std::string ServerMessage(std::string_view body);

// Looks at a finished download's first bytes (up to 64) and its Content-Type before the
// file is kept; a failure drops the file and fails the download with its text.
using BodyCheck = std::function<engine::Result<>(std::string_view head, std::string_view contentType)>;

class WebRequest : public engine::Waitable, public std::enable_shared_from_this<WebRequest> {
public:
    static std::shared_ptr<WebRequest> Get(const std::string& url, const Pairs& headers);
    static std::shared_ptr<WebRequest> PostForm(const std::string& url, const Pairs& headers, const Pairs& form);
    // Streams the body to a temporary file beside `target`, renamed over it only when the
    // body is complete and passes `check`; the temporary file is removed on failure or
    // cancel. A cut body with a length, or a cut chunked body, fails; a body with neither
    // cannot be told from a whole one, which is what `check` is for.
    static std::shared_ptr<WebRequest> Download(const std::string& url, const Pairs& headers,
                                                const std::filesystem::path& target, BodyCheck check = {});
    // A request that fails with `error` at the next network step, without any transfer.
    static std::shared_ptr<WebRequest> Failed(std::string error);

    ~WebRequest() override;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    bool IsDone() const override { return done_; }
    void Cancel() override;
    bool IsCancelled() const { return cancelled_; }

    // After done: success means no transfer error and a status below 400.
    bool Succeeded() const { return done_ && error_.empty(); }
    const std::string& Error() const { return error_; }
    const std::string& Body() const { return body_; }  // for downloads, only an error's body
    long Status() const { return status_; }
    const std::string& Url() const { return url_; }
    // Received share of the announced length, 0 when no length was announced.
    float Progress() const;
    uint64_t ReceivedBytes() const { return received_; }

private:
    friend class Network;
    struct Private {};

public:
    explicit WebRequest(Private) {}

private:
    void Start(const std::string& url, const Pairs& headers);
    void Finish(int curlCode);  // called by the network step
    bool SendAgain(int curlCode);
    void Detach();
    void DropTemporary();

    static size_t OnData(char* data, size_t size, size_t count, void* self);

    void* easy_ = nullptr;
    void* headerList_ = nullptr;
    std::string url_;
    std::string form_;
    bool post_ = false;
    std::string body_;
    std::string error_;
    char errorBuffer_[256] = {};
    long status_ = 0;
    bool done_ = false;
    bool cancelled_ = false;
    uint64_t received_ = 0;
    int64_t announced_ = -1;
    // Downloads only.
    std::filesystem::path target_, temporary_;
    std::FILE* file_ = nullptr;
    bool writeFailed_ = false;
    bool sawStatus_ = false;
    bool sentAgain_ = false;
    std::string head_;
    BodyCheck check_;
};

// The shared multi handle; its Pump is the runtime's network step. Requests register
// themselves; the pump is hooked into the current runtime whenever a request starts.
class Network {
public:
    static Network& Get();
    // Moves transfers along and marks finished ones done. Main thread only.
    void Pump();
    size_t RunningCount() const { return running_.size(); }

private:
    friend class WebRequest;
    Network();
    ~Network();
    void Add(const std::shared_ptr<WebRequest>& request);
    void Remove(WebRequest* request);

    void* multi_ = nullptr;
    std::vector<std::shared_ptr<WebRequest>> running_;
    std::vector<std::shared_ptr<WebRequest>> failing_;
};

}  // namespace net
