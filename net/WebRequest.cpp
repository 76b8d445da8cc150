/*
 * Carries HTTP transfers on one libcurl multi handle and builds the URLs and form bodies they
 * need. A factory function creates the request, fills in what is particular to it and calls Start,
 * which sets up the easy handle and registers it with Network. From then on Network::Pump drives
 * it: libcurl hands arriving bytes to OnData, and a finished transfer goes to Finish, which
 * settles the error text, saves a download and sets done_. running_ owns each request while its
 * transfer runs, so callers may let go of theirs. Requests that failed beforehand wait in failing_
 * for the next Pump.
 */
#include "net/WebRequest.h"

#include <curl/curl.h>

#include <boost/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <csignal>
#include <system_error>
#include <unistd.h>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "net/Redact.h"

namespace net {
namespace {

// Percent-encodes through libcurl, so "a b" becomes "a%20b". libcurl returns null when it fails,
// which comes out as an empty string; the buffer it allocates must go back through curl_free.
std::string Escape(const std::string& text) {
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    std::string out = escaped ? escaped : "";
    curl_free(escaped);
    return out;
}

constexpr size_t kErrorBodyLimit = 16 * 1024;
constexpr size_t kMessageLimit = 200;
constexpr size_t kHeadBytes = 64;

// Cuts at a character boundary of UTF-8.
std::string Bounded(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    // text[end] is the first byte cut off; while it is a continuation byte the cut moves left.
    // With a limit of 200 and a two-byte letter at bytes 199 and 200, 199 bytes are kept. The
    // ellipsis comes on top of the limit.
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end)) + "…";
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// A run killed during a download leaves its temporary file behind, unseen; the next download
// of the same target removes those of processes that are gone (another live copy of the
// app may still be writing its own).
void RemoveStaleTemporaries(const std::filesystem::path& target) {
    const std::string prefix = "." + target.filename().string() + ".download-";
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(target.parent_path(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        // Nine digits at most keep the value, up to 999999999, within a 32-bit pid_t, and
        // std::stol cannot throw on it.
        if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        // Signal 0 delivers nothing and only tests whether the process exists. Only ESRCH proves
        // it gone; EPERM, for instance, means it lives under another user.
        if (pid <= 0 || pid == getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        std::filesystem::remove(it->path(), ignored);
    }
}

}  // namespace

std::string EscapePathSegment(const std::string& text) { return Escape(text); }

// Tries the known fields of a JSON object first and falls back to plain lines when the body is not
// JSON or its root is no object.
std::string ServerMessage(std::string_view body) {
    boost::system::error_code ec;
    const boost::json::value root = boost::json::parse(body, ec);
    if (!ec && root.is_object()) {
        const auto& object = root.get_object();
        // The order decides: the first key holding a string wins, even an empty one, while a key
        // of another type is passed over.
        for (const char* key : {"message", "error", "error_description"}) {
            if (const auto* value = object.if_contains(key); value && value->is_string())
                return Bounded(Trimmed(value->get_string()), kMessageLimit);
        }
        if (const auto* meta = object.if_contains("meta"); meta && meta->is_object()) {
            if (const auto* value = meta->get_object().if_contains("error_message"); value && value->is_string())
                return Bounded(Trimmed(value->get_string()), kMessageLimit);
        }
        return {};
    }
    std::string_view rest = body;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = Trimmed(rest.substr(0, end));
        if (!line.empty()) return Bounded(line, kMessageLimit);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return {};
}

// Adds the "?" itself, so uri must not bring a query of its own. The pairs page=2 and q=a b give
// "?page=2&q=a%20b".
std::string WithQuery(const std::string& uri, const Pairs& args) {
    if (args.empty()) return uri;
    std::string url = uri + "?";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) url += "&";
        url += args[i].first + "=" + Escape(args[i].second);
    }
    return url;
}

std::string FormBody(const Pairs& fields) {
    std::string body;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) body += "&";
        body += Escape(fields[i].first) + "=" + Escape(fields[i].second);
    }
    return body;
}

bool IsSafeFileName(const std::string& name) {
    return !name.empty() && name != "." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find("..") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// ---- WebRequest

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url, const Pairs& headers) {
    // The request must already belong to a shared_ptr when Start runs, since Start calls
    // shared_from_this; a constructor could not do this work.
    auto request = std::make_shared<WebRequest>(Private{});
    request->Start(url, headers);
    return request;
}

std::shared_ptr<WebRequest> WebRequest::PostForm(const std::string& url, const Pairs& headers, const Pairs& form) {
    auto request = std::make_shared<WebRequest>(Private{});
    request->form_ = FormBody(form);
    request->post_ = true;
    Pairs all = headers;
    all.emplace_back("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
    request->Start(url, all);
    return request;
}

std::shared_ptr<WebRequest> WebRequest::Download(const std::string& url, const Pairs& headers,
                                                 const std::filesystem::path& target, BodyCheck check) {
    auto request = std::make_shared<WebRequest>(Private{});
    request->target_ = target;
    request->check_ = std::move(check);
    // Beside the target, so the final rename stays on one file system.
    request->temporary_ = target.parent_path() /
                          ("." + target.filename().string() + ".download-" + std::to_string(getpid()));
    RemoveStaleTemporaries(target);
    request->file_ = std::fopen(request->temporary_.c_str(), "wb");
    // Setting done_ here would end the request within the caller's own frame. Queued in failing_
    // it ends at the next Pump, like any other, with no transfer made.
    if (!request->file_) {
        request->error_ = "cannot write the temporary file " + request->temporary_.string() +
                          ": " + std::generic_category().message(errno);
        Network::Get().failing_.push_back(request);
        engine::Runtime::Current().SetNetworkPump([] { Network::Get().Pump(); });
        return request;
    }
    request->Start(url, headers);
    return request;
}

std::shared_ptr<WebRequest> WebRequest::Failed(std::string error) {
    auto request = std::make_shared<WebRequest>(Private{});
    // The text must not be empty, because Succeeded takes an empty error for success.
    request->error_ = error.empty() ? "request failed" : std::move(error);
    Network::Get().failing_.push_back(request);
    if (engine::Runtime::HasCurrent()) engine::Runtime::Current().SetNetworkPump([] { Network::Get().Pump(); });
    return request;
}

WebRequest::~WebRequest() {
    Detach();
    DropTemporary();
}

void WebRequest::Start(const std::string& url, const Pairs& headers) {
    url_ = url;
    CURL* easy = curl_easy_init();
    easy_ = easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // Lets Pump get from a finished easy handle back to its request. The raw pointer stays valid
    // because running_ holds the request.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_slist* list = nullptr;
    // libcurl copies each string, so the temporary is fine, but the list itself must outlive the
    // transfer; headerList_ keeps it until Detach.
    for (const auto& [name, value] : headers) list = curl_slist_append(list, (name + ": " + value).c_str());
    headerList_ = list;
    if (list) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    if (post_) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(form_.size()));
        // libcurl does not copy POSTFIELDS, so form_ must stay unchanged until the transfer is
        // over.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, form_.c_str());
    }
    Network::Get().Add(shared_from_this());
    engine::Runtime::Current().SetNetworkPump([] { Network::Get().Pump(); });
}

// libcurl calls this from within curl_multi_perform, with chunks of varying size. Returning a
// smaller count than the chunk's bytes aborts the transfer.
size_t WebRequest::OnData(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<WebRequest*>(self);
    const size_t bytes = size * count;
    // Stays at -1 when the answer names no length, as a chunked one does, and Finish then skips
    // its length check.
    if (request->announced_ < 0) {
        curl_off_t length = -1;
        curl_easy_getinfo(static_cast<CURL*>(request->easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        request->announced_ = length;
    }
    if (!request->sawStatus_) {
        request->sawStatus_ = true;
        curl_easy_getinfo(static_cast<CURL*>(request->easy_), CURLINFO_RESPONSE_CODE, &request->status_);
    }
    request->received_ += bytes;
    if (request->file_ && request->status_ >= 400) {
        // An error page is read for its message, never written where a video goes.
        if (request->body_.size() < kErrorBodyLimit)
            request->body_.append(data, std::min(bytes, kErrorBodyLimit - request->body_.size()));
    } else if (request->file_) {
        // A first chunk may be shorter than 64 bytes, so the head is gathered over several: chunks
        // of 40 and then 100 bytes add 40 and 24.
        if (request->head_.size() < kHeadBytes)
            request->head_.append(data, std::min(bytes, kHeadBytes - request->head_.size()));
        if (std::fwrite(data, 1, bytes, request->file_) != bytes) {
            request->writeFailed_ = true;
            return 0;  // aborts the transfer with a write error
        }
    } else {
        request->body_.append(data, bytes);
    }
    return bytes;
}

float WebRequest::Progress() const {
    if (announced_ <= 0) return 0.0f;
    return static_cast<float>(std::min<double>(1.0, double(received_) / double(announced_)));
}

// True means the transfer is running again and Finish must leave the request untouched. As
// received_ is 0, the file and the head are still empty and need no reset.
bool WebRequest::SendAgain(int code) {
    const bool nothingCame = code == CURLE_GOT_NOTHING || code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR;
    if (!nothingCame || post_ || sentAgain_ || received_ > 0 || writeFailed_) return false;
    sentAgain_ = true;
    engine::Log::Warning("the server closed the connection without answering " + RedactSecrets(url_) +
                         "; asking again on a new connection");
    auto* multi = static_cast<CURLM*>(Network::Get().multi_);
    CURL* easy = static_cast<CURL*>(easy_);
    // A finished easy handle starts over only when it is taken out of the multi handle and added
    // again; its options are kept.
    curl_multi_remove_handle(multi, easy);
    errorBuffer_[0] = '\0';
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_multi_add_handle(multi, easy);
    return true;
}

void WebRequest::Finish(int code) {
    // A server may close a connection on which no request came within its idle limit (a
    // frame longer than that lies between the connect and the send), and the request meets
    // an empty answer. A GET that received nothing is sent once more, as browsers do; a
    // form is never sent twice.
    if (SendAgain(code)) return;
    CURL* easy = static_cast<CURL*>(easy_);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status_);
    if (code != CURLE_OK) {
        if (writeFailed_) error_ = "cannot write " + temporary_.string() + ": the disk may be full";
        else error_ = errorBuffer_[0] ? errorBuffer_ : curl_easy_strerror(static_cast<CURLcode>(code));
    } else if (status_ >= 400) {
        const std::string message = RedactSecrets(ServerMessage(body_));
        error_ = "HTTP/1.1 " + std::to_string(status_) + " error" + (message.empty() ? "" : ": " + message);
    } else if (announced_ >= 0 && received_ != static_cast<uint64_t>(announced_)) {
        error_ = "the answer ended after " + std::to_string(received_) + " of " + std::to_string(announced_) + " bytes";
    }
    const char* contentType = nullptr;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &contentType);
    // The string belongs to the easy handle, so it is copied before Detach frees that.
    const std::string type = contentType ? contentType : "";
    Detach();
    if (file_) {
        // fclose writes out what stdio still buffers, so a full disk may show only here.
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (error_.empty() && !closed) error_ = "cannot write " + temporary_.string() + ": the disk may be full";
        if (error_.empty() && check_) {
            if (auto checked = check_(head_, type); !checked) error_ = checked.Error();
        }
        if (error_.empty()) {
            std::error_code ec;
            // The rename replaces an existing target, so the old file stays until the new one has
            // passed every check.
            std::filesystem::rename(temporary_, target_, ec);
            if (ec) error_ = "cannot save " + target_.string() + ": " + ec.message();
        }
        DropTemporary();
    }
    // Set last, so that a waiter who sees done_ finds error_ and the target file settled.
    done_ = true;
}

// The caller must hold a shared_ptr: Detach takes the request out of running_, which may be its
// last owner. done_ stays false, and a request still in failing_ is passed over by Pump.
void WebRequest::Cancel() {
    if (done_ || cancelled_) return;
    cancelled_ = true;
    Detach();
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    DropTemporary();
    Network::Get().Remove(this);
}

// Can be called repeatedly, as the null pointers show what is already released. The easy handle
// leaves the multi handle before its cleanup, and the header list is freed after the handle that
// refers to it.
void WebRequest::Detach() {
    if (easy_) {
        Network::Get().Remove(this);
        curl_easy_cleanup(static_cast<CURL*>(easy_));
        easy_ = nullptr;
    }
    if (headerList_) {
        curl_slist_free_all(static_cast<curl_slist*>(headerList_));
        headerList_ = nullptr;
    }
}

void WebRequest::DropTemporary() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        std::error_code ec;
        std::filesystem::remove(temporary_, ec);
    }
}

// ---- Network

Network& Network::Get() {
    static Network network;
    return network;
}

Network::Network() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    // Like a browser: a few connections per host, reused, instead of one per request.
    curl_multi_setopt(static_cast<CURLM*>(multi_), CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
}

Network::~Network() {
    // Static destruction at exit: let go of the transfers without calling back into Get().
    for (auto& request : running_) {
        if (!request->easy_) continue;
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(request->easy_));
        curl_easy_cleanup(static_cast<CURL*>(request->easy_));
        // With easy_ null, the destructors run by clear() skip Remove in Detach, and so do not
        // touch the vector being cleared.
        request->easy_ = nullptr;
    }
    running_.clear();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void Network::Add(const std::shared_ptr<WebRequest>& request) {
    curl_multi_add_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(request->easy_));
    running_.push_back(request);
}

void Network::Remove(WebRequest* request) {
    if (request->easy_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(request->easy_));
    // The vector may hold the last owner; keep it alive until the erase is over.
    auto it = std::find_if(running_.begin(), running_.end(), [&](const auto& r) { return r.get() == request; });
    if (it != running_.end()) {
        auto keep = std::move(*it);
        running_.erase(it);
    }
}

void Network::Pump() {
    auto failing = std::move(failing_);
    failing_.clear();
    for (auto& request : failing) {
        if (!request->cancelled_) request->done_ = true;
    }
    if (running_.empty()) return;
    auto* multi = static_cast<CURLM*>(multi_);
    int still = 0;
    curl_multi_perform(multi, &still);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        WebRequest* request = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
        if (!request) continue;
        // Removing the handle in Finish invalidates message, so the code is copied first.
        const int code = message->data.result;
        // Finish drops the entry in running_; without this pointer the request could be destroyed
        // in the middle of it.
        auto keep = request->shared_from_this();
        request->Finish(code);
    }
}

}  // namespace net
