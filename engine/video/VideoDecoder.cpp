/*
 * Reads a video source with FFmpeg and turns it into RGBA pictures of a fixed output size and
 * interleaved 16-bit sound. Open builds the container, the codecs and the resampler inside Impl.
 * After that Next feeds packets until the picture decoder gives a picture, which Convert scales,
 * places and surrounds with black in a buffer from the pool. Sound packets met on the way are
 * decoded into a list that grows until TakeAudio empties it or Rewind clears it. Rewind keeps the
 * opened parts and resets just the state of one pass through the file.
 */
#include "engine/video/VideoDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace engine {
namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;  // RGBA bytes 0, 0, 0, 255 read as a little-endian word
// A damaged stream yields a few bad packets that the decoder skips; this many in a row, with
// no picture between them, means the pictures cannot be decoded at all.
constexpr int kBadPacketsInARow = 48;

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Tests the prefix at position 0 only and in lower case; whatever fails the test is handled as a
// file path.
bool IsAddress(const std::string& source) {
    return source.rfind("http://", 0) == 0 || source.rfind("https://", 0) == 0;
}

// Most of FFmpeg's free functions want the address of the pointer so that they can null it; these
// deleters pass the address of their own copy.
struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct ResampleFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

// Pixel buffers of one size, reused once the textures that hold them are gone, so that
// playing does not fault in fresh pages for every picture. Thread-safe: a buffer comes back
// from whichever thread drops the last texture holding it.
class BufferPool : public std::enable_shared_from_this<BufferPool> {
public:
    // Spare buffers beyond this number are freed. At 1920 x 1080 a buffer takes 1920 * 1080 * 4 =
    // 8,294,400 bytes, so eight idle ones hold about 66 MB.
    static constexpr size_t kKept = 8;

    // Gives the same buffer twice: as a shared pointer to const for the texture, and as `writable`
    // for filling it first. A reused buffer still holds an old picture, so the caller must write
    // every pixel. The pool serves one size at a time, and a request for another size drops the
    // spare buffers.
    std::shared_ptr<const std::vector<uint8_t>> Take(size_t bytes, std::vector<uint8_t>*& writable) {
        std::unique_ptr<std::vector<uint8_t>> buffer;
        {
            std::lock_guard lock(mutex_);
            if (bytes != bytes_) {
                free_.clear();
                bytes_ = bytes;
            }
            if (!free_.empty()) {
                buffer = std::move(free_.back());
                free_.pop_back();
            }
        }
        if (!buffer) buffer = std::make_unique<std::vector<uint8_t>>(bytes);
        writable = buffer.get();
        // The deleter holds the pool weakly, so a texture may outlive the decoder: with the pool
        // gone, `owned` just frees the buffer.
        std::weak_ptr<BufferPool> pool = weak_from_this();
        return std::shared_ptr<const std::vector<uint8_t>>(buffer.release(), [pool](const std::vector<uint8_t>* b) {
            std::unique_ptr<std::vector<uint8_t>> owned(const_cast<std::vector<uint8_t>*>(b));
            if (auto live = pool.lock()) live->Give(std::move(owned));
        });
    }

private:
    void Give(std::unique_ptr<std::vector<uint8_t>> buffer) {
        std::lock_guard lock(mutex_);
        // A buffer lent out before the size changed no longer fits and is freed instead of kept.
        if (buffer->size() == bytes_ && free_.size() < kKept) free_.push_back(std::move(buffer));
    }
    std::mutex mutex_;
    size_t bytes_ = 0;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> free_;
};

// The rectangle is in pixels but `stride` is in bytes. A width or height of 0 writes nothing, so
// Convert calls this for all four bars without checking which of them exist.
void FillRows(uint8_t* rgba, int stride, int x, int y, int width, int height) {
    for (int row = y; row < y + height; ++row) {
        auto* p = reinterpret_cast<uint32_t*>(rgba + static_cast<size_t>(row) * stride) + x;
        std::fill(p, p + width, kOpaqueBlack);
    }
}

}  // namespace

// The interrupt callback keeps a pointer to this object, so it must stay at one heap address.
// Members are destroyed in reverse order: the codecs go before the container, and `options`, which
// the callback reads, goes last.
struct VideoDecoder::Impl {
    VideoDecoderOptions options;
    VideoFormat format;
    std::unique_ptr<AVFormatContext, FormatCloser> container;
    std::unique_ptr<AVCodecContext, CodecCloser> video, audio;
    // One frame serves both pictures and sound, so each user unreferences it before the other can
    // decode into it.
    std::unique_ptr<AVFrame, FrameFree> frame{av_frame_alloc()};
    std::unique_ptr<AVPacket, PacketFree> packet{av_packet_alloc()};
    std::unique_ptr<SwsContext, ScaleFree> scaler;
    std::unique_ptr<SwrContext, ResampleFree> resampler;
    std::shared_ptr<BufferPool> pool = std::make_shared<BufferPool>();
    std::vector<uint8_t> scratch;  // a scaled picture larger than the output, before its crop
    std::vector<int16_t> sound;
    int videoStream = -1, audioStream = -1;
    AVRational timeBase{1, 1};
    int64_t startPts = 0;
    // Set when the end of the file is reached and the decoders have been told that no more packets
    // come; only Rewind clears it.
    bool draining = false;
    int badPackets = 0;
    int colourSpace = -1, colourRange = -1;  // what the scaler's tables were made for

    // FFmpeg calls this while it waits for input, and a result of 1 makes the blocked call give
    // up. The flag is read through the caller's pointer, so it must outlive the decoder. Relaxed
    // order is enough because no other data is passed along with the flag.
    static int Interrupted(void* self) {
        const auto* cancel = static_cast<Impl*>(self)->options.cancel;
        return cancel != nullptr && cancel->load(std::memory_order_relaxed) ? 1 : 0;
    }

    // Used for both the picture and the sound stream. The codec gets the stream's time base so
    // that it can interpret the timestamps of the packets. On each failure the half-built context
    // is freed by its unique_ptr.
    Result<std::unique_ptr<AVCodecContext, CodecCloser>> OpenCodec(int stream, int threads) {
        const AVCodecParameters* parameters = container->streams[stream]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        if (codec == nullptr) return Failure(std::string("no decoder for ") + avcodec_get_name(parameters->codec_id));
        std::unique_ptr<AVCodecContext, CodecCloser> context(avcodec_alloc_context3(codec));
        if (!context) return Failure("out of memory");
        if (int r = avcodec_parameters_to_context(context.get(), parameters); r < 0) return Failure(AvError(r));
        context->thread_count = threads;
        context->pkt_timebase = container->streams[stream]->time_base;
        if (int r = avcodec_open2(context.get(), codec, nullptr); r < 0) return Failure(AvError(r));
        return context;
    }

    // Turns the decoded picture in `frame` into an output-sized RGBA picture. It leaves `frame`
    // referenced; Next releases it afterwards, whether or not the conversion worked.
    Result<VideoFrame> Convert(const VideoOutput& wanted) {
        const AVFrame& f = *frame;
        VideoOutput output = wanted;
        // With the output set to the picture's own size, Stretch gives a scale of exactly 1, no
        // bars and no crop.
        if (output.width <= 0 || output.height <= 0) output = {f.width, f.height, VideoAspect::Stretch};
        const Placement place = Place(f.width, f.height, output);
        const bool cropped = place.cropWidth != place.width || place.cropHeight != place.height;
        SwsContext* before = scaler.get();
        // The call either returns the context it was given or frees it and makes a new one, so
        // ownership is released to it first.
        scaler.reset(sws_getCachedContext(scaler.release(), f.width, f.height, static_cast<AVPixelFormat>(f.format),
                                          place.width, place.height, AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr,
                                          nullptr));
        if (!scaler) return Failure("the video's pictures cannot be converted to RGBA");
        // Full-range pictures (JPEG levels) and BT.709 colours convert as the file says. The
        // tables are rebuilt only when the context or the colours change.
        const int space = f.colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
        const int fullRange = f.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
        if (scaler.get() != before || space != colourSpace || fullRange != colourRange) {
            // The output is full-range RGB. Brightness 0 and contrast and saturation of 1 << 16,
            // which is 1.0 in 16.16 fixed point, leave the picture unadjusted.
            sws_setColorspaceDetails(scaler.get(), sws_getCoefficients(space), fullRange,
                                     sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
            colourSpace = space;
            colourRange = fullRange;
        }

        const int stride = output.width * 4;
        std::vector<uint8_t>* out = nullptr;
        auto pixels = pool->Take(static_cast<size_t>(stride) * output.height, out);
        uint8_t* rgba = out->data();
        // The first visible pixel in the output: place.x when the picture starts inside, 0 when it
        // sticks out to the left, since cropX is then -place.x. The same holds for y.
        const int visibleX = place.x + place.cropX, visibleY = place.y + place.cropY;
        // The bars around the picture are black.
        FillRows(rgba, stride, 0, 0, output.width, visibleY);
        // The bars above and below span the whole width; the side bars cover just the picture's
        // rows, so no pixel is filled twice.
        FillRows(rgba, stride, 0, visibleY + place.cropHeight, output.width, output.height - visibleY - place.cropHeight);
        FillRows(rgba, stride, 0, visibleY, visibleX, place.cropHeight);
        FillRows(rgba, stride, visibleX + place.cropWidth, visibleY, output.width - visibleX - place.cropWidth,
                 place.cropHeight);
        // A picture that fits is scaled straight into its place: the start pointer skips the bars,
        // and the output's stride steps over them on each row.
        if (!cropped) {
            uint8_t* at = rgba + static_cast<size_t>(visibleY) * stride + static_cast<size_t>(visibleX) * 4;
            uint8_t* planes[4] = {at, nullptr, nullptr, nullptr};
            int strides[4] = {stride, 0, 0, 0};
            sws_scale(scaler.get(), f.data, f.linesize, 0, f.height, planes, strides);
        } else {
            // A picture that sticks out is scaled whole into `scratch`, then its visible part is
            // copied row by row. For 1280 x 720 shown in 960 x 720, each row skips 160 * 4 = 640
            // bytes and copies 960 * 4 = 3840.
            const int scaledStride = place.width * 4;
            scratch.resize(static_cast<size_t>(scaledStride) * place.height);
            uint8_t* planes[4] = {scratch.data(), nullptr, nullptr, nullptr};
            int strides[4] = {scaledStride, 0, 0, 0};
            sws_scale(scaler.get(), f.data, f.linesize, 0, f.height, planes, strides);
            for (int row = 0; row < place.cropHeight; ++row)
                std::memcpy(rgba + static_cast<size_t>(visibleY + row) * stride + static_cast<size_t>(visibleX) * 4,
                            scratch.data() + static_cast<size_t>(place.cropY + row) * scaledStride +
                                static_cast<size_t>(place.cropX) * 4,
                            static_cast<size_t>(place.cropWidth) * 4);
        }
        VideoFrame result;
        result.picture.width = output.width;
        result.picture.height = output.height;
        result.picture.pixels = std::move(pixels);
        // Times count from the stream's start: with a time base of 1/90000 and a start of 180000,
        // a timestamp of 183000 gives 3000 / 90000 = 0.033 s. Timestamps before the start are
        // raised to 0.
        const int64_t pts = f.best_effort_timestamp != AV_NOPTS_VALUE ? f.best_effort_timestamp : startPts;
        result.time = std::max(0.0, static_cast<double>(pts - startPts) * av_q2d(timeBase));
        return result;
    }

    // Appends the sound of one packet to `sound`; a null packet makes the decoder give up what it
    // still holds. Receiving until nothing is left makes room for the next packet.
    void DecodeSound(const AVPacket* p) {
        if (!audio || avcodec_send_packet(audio.get(), p) < 0) return;  // bad sound is skipped, not fatal
        while (avcodec_receive_frame(audio.get(), frame.get()) == 0) {
            // This is an upper bound per channel, so the list grows by it and is then cut to what
            // was made. With room for 1100 samples, 1024 made and 2 channels, it grows by 2200
            // values and keeps 2048. A failed conversion keeps none.
            const int room = swr_get_out_samples(resampler.get(), frame->nb_samples);
            if (room > 0) {
                const size_t at = sound.size();
                sound.resize(at + static_cast<size_t>(room) * options.audioChannels);
                uint8_t* out[1] = {reinterpret_cast<uint8_t*>(sound.data() + at)};
                const int made = swr_convert(resampler.get(), out, room, const_cast<const uint8_t**>(frame->extended_data),
                                             frame->nb_samples);
                sound.resize(at + static_cast<size_t>(std::max(made, 0)) * options.audioChannels);
            }
            av_frame_unref(frame.get());
        }
    }
};

VideoDecoder::VideoDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because the header only declares Impl, and unique_ptr needs the full type to delete
// it.
VideoDecoder::~VideoDecoder() = default;

const VideoFormat& VideoDecoder::Format() const { return impl_->format; }

// Leaves an empty list behind, so each sample is handed out once.
std::vector<int16_t> VideoDecoder::TakeAudio() { return std::exchange(impl_->sound, {}); }

// Scales the picture by the aspect mode, centres it and cuts off what lies outside. For 1920 x
// 1080 in 960 x 720, FitInside scales by 0.5 to 960 x 540 at y = 90 with nothing cut. FitOutside
// scales by 2/3 to 1280 x 720 at x = -160, so cropX is 160 and cropWidth 960. Sizes below 1 count
// as 1, which avoids dividing by zero.
VideoDecoder::Placement VideoDecoder::Place(int width, int height, const VideoOutput& output) {
    Placement p;
    const double w = std::max(width, 1), h = std::max(height, 1);
    const double ow = std::max(output.width, 1), oh = std::max(output.height, 1);
    double scaleX = 1, scaleY = 1;
    switch (output.aspect) {
        case VideoAspect::NoScaling: break;
        case VideoAspect::FitVertically: scaleX = scaleY = oh / h; break;
        case VideoAspect::FitHorizontally: scaleX = scaleY = ow / w; break;
        case VideoAspect::FitInside: scaleX = scaleY = std::min(ow / w, oh / h); break;
        case VideoAspect::FitOutside: scaleX = scaleY = std::max(ow / w, oh / h); break;
        case VideoAspect::Stretch: scaleX = ow / w, scaleY = oh / h; break;
    }
    p.width = std::max(1, static_cast<int>(std::lround(w * scaleX)));
    p.height = std::max(1, static_cast<int>(std::lround(h * scaleY)));
    p.x = (static_cast<int>(ow) - p.width) / 2;
    p.y = (static_cast<int>(oh) - p.height) / 2;
    p.cropX = std::max(0, -p.x);
    p.cropY = std::max(0, -p.y);
    // The visible width is limited both by what is left of the picture after the left cut and by
    // the output's room right of its start.
    p.cropWidth = std::min(p.width - p.cropX, static_cast<int>(ow) - std::max(p.x, 0));
    p.cropHeight = std::min(p.height - p.cropY, static_cast<int>(oh) - std::max(p.y, 0));
    return p;
}

Result<std::unique_ptr<VideoDecoder>> VideoDecoder::Open(const std::string& source, const VideoDecoderOptions& options) {
    static std::once_flag once;
    std::call_once(once, [] {
        avformat_network_init();
        av_log_set_level(AV_LOG_QUIET);  // failures come back as results, not as lines on stderr
    });

    if (source.empty()) return Failure("no video was given");
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    if (!impl->frame || !impl->packet) return Failure("out of memory");

    AVFormatContext* raw = avformat_alloc_context();
    if (raw == nullptr) return Failure("out of memory");
    // Must be set before opening, because opening can already block on the network.
    raw->interrupt_callback = {&Impl::Interrupted, impl.get()};
    AVDictionary* settings = nullptr;
    // Only plain files and http(s): no other protocol of FFmpeg's is reachable from a name.
    const bool address = IsAddress(source);
    av_dict_set(&settings, "protocol_whitelist", address ? "http,https,tcp,tls" : "file", 0);
    // The option is in microseconds: 15 seconds become 15,000,000.
    if (address) av_dict_set_int(&settings, "rw_timeout", static_cast<int64_t>(options.networkTimeout * 1e6), 0);
    // A local path goes through the file protocol by name, so "a:b.mp4" is never a protocol.
    const std::string url = address ? source : "file:" + source;
    // On failure this call frees the context itself, so `container` takes ownership only after
    // success.
    const int opened = avformat_open_input(&raw, url.c_str(), nullptr, &settings);
    av_dict_free(&settings);
    if (opened < 0) return Failure("the video " + source + " cannot be opened: " + AvError(opened));
    impl->container.reset(raw);
    if (int r = avformat_find_stream_info(raw, nullptr); r < 0)
        return Failure("the video " + source + " cannot be read: " + AvError(r));

    impl->videoStream = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (impl->videoStream < 0) return Failure("the file " + source + " holds no video");
    AVStream* stream = raw->streams[impl->videoStream];
    auto video = impl->OpenCodec(impl->videoStream, options.threads);
    if (!video) return Failure("the video " + source + " cannot be decoded: " + video.Error());
    impl->video = std::move(*video);
    impl->timeBase = stream->time_base;
    // In units of the stream's time base, like the timestamps Convert subtracts it from and the
    // position Rewind seeks to.
    impl->startPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;

    VideoFormat& format = impl->format;
    format.width = impl->video->width;
    format.height = impl->video->height;
    if (format.width <= 0 || format.height <= 0) return Failure("the video " + source + " has no picture size");
    // The average rate is preferred and the stream's base rate stands in when it is unknown. A
    // rate of 30000/1001 gives 29.97; with no usable rate the format says 0.
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    format.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    // The two durations have different units: 900,000 ticks of 1/90000 and 10,000,000 container
    // units of a microsecond both mean 10 seconds.
    if (stream->duration != AV_NOPTS_VALUE) format.duration = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    else if (raw->duration != AV_NOPTS_VALUE) format.duration = static_cast<double>(raw->duration) / AV_TIME_BASE;

    impl->audioStream = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, impl->videoStream, nullptr, 0);
    // Describes the file, so it stays true when no sound was asked for or the sound cannot be
    // decoded.
    format.hasAudio = impl->audioStream >= 0;
    if (format.hasAudio && options.audioRate > 0 && options.audioChannels > 0) {
        // Sound that cannot be decoded leaves the video silent; the pictures still play.
        if (auto audio = impl->OpenCodec(impl->audioStream, 1)) {
            AVChannelLayout layout;
            av_channel_layout_default(&layout, options.audioChannels);
            SwrContext* resampler = nullptr;
            if (swr_alloc_set_opts2(&resampler, &layout, AV_SAMPLE_FMT_S16, options.audioRate, &(*audio)->ch_layout,
                                    (*audio)->sample_fmt, (*audio)->sample_rate, 0, nullptr) == 0 &&
                swr_init(resampler) == 0) {
                // Codec and resampler are set together or not at all, so DecodeSound only has to
                // test `audio`.
                impl->audio = std::move(*audio);
                impl->resampler.reset(resampler);
            } else {
                swr_free(&resampler);
            }
            av_channel_layout_uninit(&layout);
        }
    }
    // Everything else in the file is skipped by the demuxer.
    for (unsigned i = 0; i < raw->nb_streams; ++i)
        if (static_cast<int>(i) != impl->videoStream && !(impl->audio && static_cast<int>(i) == impl->audioStream))
            raw->streams[i]->discard = AVDISCARD_ALL;
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(impl)));
}

// Asks the decoder for a picture first and reads a packet only when it wants more input (EAGAIN),
// because one packet may yield no picture or several. Sound packets passed on the way go to
// DecodeSound, so TakeAudio has the sound read up to this picture.
Result<std::optional<VideoFrame>> VideoDecoder::Next(const VideoOutput& output) {
    Impl& d = *impl_;
    for (;;) {
        const int received = avcodec_receive_frame(d.video.get(), d.frame.get());
        if (received == 0) {
            d.badPackets = 0;
            auto converted = d.Convert(output);
            av_frame_unref(d.frame.get());
            if (!converted) return Failure(converted.Error());
            return std::optional<VideoFrame>(std::move(*converted));
        }
        if (received == AVERROR_EOF) return std::optional<VideoFrame>();
        if (received != AVERROR(EAGAIN)) return Failure("the video's pictures cannot be decoded: " + AvError(received));

        const int read = av_read_frame(d.container.get(), d.packet.get());
        if (read == AVERROR_EOF || (read < 0 && d.container->pb && avio_feof(d.container->pb))) {
            // The null packet is sent once per pass. The loop then keeps receiving the pictures
            // the decoder held back until it reports its end, which becomes the empty result.
            if (!d.draining) {
                d.draining = true;
                avcodec_send_packet(d.video.get(), nullptr);  // let the decoder give up what it holds
                if (d.audio) d.DecodeSound(nullptr);
            }
            continue;
        }
        if (read < 0) {
            if (Impl::Interrupted(&d)) return Failure("stopped");
            return Failure("the video cannot be read: " + AvError(read));
        }
        if (d.packet->stream_index == d.videoStream) {
            const int sent = avcodec_send_packet(d.video.get(), d.packet.get());
            // Only a received picture or Rewind sets the count back, not a packet that was
            // accepted. The first 47 refused packets are passed over and the 48th ends decoding.
            if (sent < 0 && sent != AVERROR(EAGAIN) && ++d.badPackets >= kBadPacketsInARow) {
                av_packet_unref(d.packet.get());
                return Failure("the video's pictures cannot be decoded: " + AvError(sent));
            }
        } else if (d.audio && d.packet->stream_index == d.audioStream) {
            d.DecodeSound(d.packet.get());
        }
        // The packet is reused for each read, so its data must be released first, also when it
        // belonged to neither stream.
        av_packet_unref(d.packet.get());
    }
}

// Seeks to the key picture at or before the start. A failed seek returns before any decoder state
// is touched.
Result<> VideoDecoder::Rewind() {
    Impl& d = *impl_;
    const int r = av_seek_frame(d.container.get(), d.videoStream, d.startPts, AVSEEK_FLAG_BACKWARD);
    if (r < 0) return Failure("the video cannot go back to its start: " + AvError(r));
    // Flushing drops pictures and sound of the old position and lets decoders that were drained
    // take packets again. Initialising the resampler again drops the samples it had buffered.
    avcodec_flush_buffers(d.video.get());
    if (d.audio) avcodec_flush_buffers(d.audio.get());
    if (d.resampler) swr_init(d.resampler.get());
    d.sound.clear();
    // Left set, the next end of the file would not drain the decoder.
    d.draining = false;
    d.badPackets = 0;
    return {};
}

}  // namespace engine
