// The desktop's sound without a device: clips decoded from WAV, the mixer's voices, and the
// audio sources followed frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "desktop/AudioMixer.h"
#include "desktop/DesktopAudio.h"
#include "engine/AudioSource.h"
#include "tests/desktop/WavFile.h"
#include "tests/support/TestRuntime.h"

namespace {

// The samples are interleaved left and right, so n frames take 2n floats: Constant(0.5f, 4) holds
// eight values that a mixer reads as four stereo frames.
std::shared_ptr<const desktop::AudioClip> Constant(float value, size_t frames) {
    auto clip = std::make_shared<desktop::AudioClip>();
    clip->samples.assign(frames * 2, value);
    return clip;
}

TEST(AudioMixerTest, AWavBecomesStereoAtTheMixersRate) {
    // 2400 samples at 24000 Hz last 0.1 s, which at 48 kHz is 4800 frames; the check allows 48
    // either way. 16384 is half of 32768, hence the 0.5 below.
    const auto clip = desktop::DecodeWav(velunor_test::Wav(std::vector<int16_t>(2400, 16384), 24000));
    ASSERT_TRUE(clip) << clip.Error();
    EXPECT_NEAR(static_cast<double>(clip->Frames()), 4800, 48) << "0.1 s at 48 kHz";
    const size_t middle = clip->Frames() / 2;
    EXPECT_NEAR(clip->samples[middle * 2], 0.5f, 0.01f);
    EXPECT_NEAR(clip->samples[middle * 2 + 1], 0.5f, 0.01f) << "mono is heard on both sides";
    const auto bad = desktop::DecodeWav("RIFF but not a sound");
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.Error().find("not a WAV sound"), std::string::npos) << bad.Error();
}

TEST(AudioMixerTest, VoicesAddUpAtTheirVolumesAndEndUnlessTheyLoop) {
    desktop::AudioMixer mixer;
    const int once = mixer.Start(Constant(0.5f, 4), 1, false);
    const int looped = mixer.Start(Constant(0.25f, 3), 0.4f, true);
    // The buffer starts at 9, so a Mix that added to it or passed over a frame would miss the
    // expected values.
    std::vector<float> out(6 * 2, 9);
    mixer.Mix(out.data(), 6);
    // While both voices sound, 0.5 x 1 + 0.25 x 0.4 = 0.6. Index 7 is the right sample of frame 3
    // (3 x 2 + 1), when the three-frame loop has already wrapped to its start; index 8 is frame 4,
    // where only the loop's 0.1 is left.
    EXPECT_FLOAT_EQ(out[0], 0.6f);
    EXPECT_FLOAT_EQ(out[7], 0.6f) << "frame 3, the last of the first voice";
    EXPECT_FLOAT_EQ(out[8], 0.1f) << "the first voice has ended; the loop goes on";
    EXPECT_FALSE(mixer.IsPlaying(once));
    EXPECT_TRUE(mixer.IsPlaying(looped));
    mixer.SetVolume(looped, 1);
    const int loud = mixer.Start(Constant(0.9f, 100), 1, false);
    mixer.Mix(out.data(), 6);
    // 0.9 + 0.25 = 1.15 has to be cut to 1.
    EXPECT_FLOAT_EQ(out[0], 1.0f) << "kept to the range of the device";
    mixer.Stop(loud);
    mixer.Stop(looped);
    EXPECT_EQ(mixer.VoiceCount(), 0u);
    mixer.Mix(out.data(), 6);
    // With no voices Mix must still write the whole buffer: index 11 is its last sample and held
    // sound after the mix before.
    EXPECT_FLOAT_EQ(out[11], 0) << "silence";
}

// Nothing moves by itself here: a test changes the source, calls Sync to carry its state over to
// the mixer's voices, and asks Level what is heard.
class DesktopAudioTest : public velunor_test::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        const auto assets = folder->path() / "assets";
        std::filesystem::create_directories(assets / "sounds");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a Sync reads it. Its samples are a steady 0.5, from which the levels below follow.
        std::ofstream(assets / "sounds" / "chime.wav", std::ios::binary) << velunor_test::Wav(std::vector<int16_t>(4800, 16384), 48000);
        runtime->GetResources().SetAssetsFolder(assets);
        source = LoadEmptyScene().CreateRoot("Speaker")->Add<engine::AudioSource>();
        source->clip = "sounds/chime.wav";
    }
    void TearDown() override {
        // globalVolume is static and outlives the runtime; left changed, it would scale the
        // sources of later tests.
        engine::AudioSource::globalVolume = 1;
        RuntimeTest::TearDown();
    }
    engine::Scene& LoadEmptyScene() { return LoadScene("Sound"); }
    void Sync() { audio.Sync(runtime->GetScenes(), runtime->GetResources()); }
    // Mixes one frame, so each call also moves the voices on by one, and returns the left sample.
    float Level() {
        std::vector<float> out(2);
        const_cast<desktop::AudioMixer&>(audio.Mixer()).Mix(out.data(), 1);
        return out[0];
    }
    desktop::DesktopAudio audio{false};
    engine::AudioSource* source = nullptr;
};

TEST_F(DesktopAudioTest, EachPlayOfASourceStartsOneVoiceThatStopsWithIt) {
    Sync();
    EXPECT_EQ(audio.Mixer().VoiceCount(), 0u) << "not playing yet";
    source->volume = 0.5f;
    source->Play();
    Sync();
    const int first = audio.VoiceOf(*source);
    ASSERT_NE(first, 0);
    Sync();
    EXPECT_EQ(audio.VoiceOf(*source), first) << "the same play, the same voice";
    // The clip's 0.5 times the source's volume of 0.5; the global 0.5 then halves it again to
    // 0.125.
    EXPECT_NEAR(Level(), 0.25f, 0.01f);
    engine::AudioSource::globalVolume = 0.5f;
    Sync();
    EXPECT_NEAR(Level(), 0.125f, 0.01f) << "the global volume scales every source";
    // A Play on a source that is still playing must replace its voice: the number changes while
    // the count stays at 1.
    source->Play();
    Sync();
    EXPECT_NE(audio.VoiceOf(*source), first) << "playing again starts over";
    EXPECT_EQ(audio.Mixer().VoiceCount(), 1u);
    source->Stop();
    Sync();
    EXPECT_EQ(audio.VoiceOf(*source), 0);
    EXPECT_EQ(audio.Mixer().VoiceCount(), 0u);
    source->Play();
    Sync();
    source->SetEnabled(false);
    Sync();
    EXPECT_EQ(audio.Mixer().VoiceCount(), 0u) << "a disabled source falls silent";
    source->SetEnabled(true);
    source->Play();
    Sync();
    // From here on `source` must not be used, as its object is destroyed; only the mixer is asked.
    runtime->Destroy(&source->GetObject());
    runtime->Frame();
    Sync();
    EXPECT_EQ(audio.Mixer().VoiceCount(), 0u) << "a destroyed source falls silent";
}

TEST_F(DesktopAudioTest, AClipThatCannotBeReadIsWarnedAboutOnce) {
    source->clip = "sounds/missing.wav";
    source->Play();
    Sync();
    source->Play();
    Sync();
    EXPECT_EQ(audio.Mixer().VoiceCount(), 0u);
    EXPECT_EQ(log->Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "The sound sounds/missing.wav cannot be played: no such file"));
}

}  // namespace
