#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "media/VideoOrScene.h"
#include "shell/PopUp.h"
#include "tests/support/TestRuntime.h"

class VideoOrSceneTest : public velunor_test::RuntimeTest {
protected:
    VideoOrScene* Load() {
        LoadScene("Menu", [](engine::Scene& s) {
            s.CreateRoot("popup")->Add<PopUp>();
            engine::Object* o = s.CreateRoot("router");
            auto* router = o->Add<VideoOrScene>();
            router->buttonImage = o->CreateChild("button")->Add<engine::Image>();
            router->textButton = o->CreateChild("caption")->Add<engine::Text>();
            router->videoSprite = {"icons/video.png"};
            router->threeDSprite = {"icons/3d.png"};
            router->videos = {{.name = "mapa_hd", .duration = 12}, {.name = "", .duration = 1}, {.name = "tour", .duration = 30}};
        });
        return runtime->GetScenes().Active()->FindPath("router")->Find<VideoOrScene>();
    }
};

TEST_F(VideoOrSceneTest, CreationPreparesTheScreenFindsThePopUpAndIndexesTheClips) {
    runtime->GetScreen().targetFrameRate = 30;
    VideoOrScene* router = Load();
    EXPECT_EQ(runtime->GetScreen().sleepTimeout, 0);
    EXPECT_EQ(runtime->GetScreen().targetFrameRate, 60);
    EXPECT_TRUE(router->popUp);
    EXPECT_EQ(router->dictionaryVideo.size(), 2u) << "clips without a name are skipped";
    EXPECT_EQ(router->dictionaryVideo.at("tour").duration, 30);
    EXPECT_EQ(std::string(VideoOrScene::AUDIO_SERVICE), "audio");
}

TEST_F(VideoOrSceneTest, TheLastThreeCharactersDecideBetweenVideoAnd3D) {
    VideoOrScene* router = Load();
    struct Case { const char* name; bool video; };
    const Case cases[] = {{"tour.mp4", true}, {"Castelo", false}, {"TOUR.MP4", false}, {"mp4", true}, {"4", false},
                          {"Vídeo_ção.mp4", true}, {"", false}};
    for (const Case& c : cases) {
        engine::Settings::Current().WriteText("Obj Name", "before");
        router->CheckText(c.name, "Destino");
        EXPECT_EQ(router->videoName, c.name);
        EXPECT_EQ(router->tripName, "Destino");
        EXPECT_EQ(router->textButton->text, c.video ? "VIDEO" : "3D") << c.name;
        EXPECT_EQ(router->buttonImage->sprite, c.video ? router->videoSprite : router->threeDSprite) << c.name;
        EXPECT_EQ(engine::Settings::Current().ReadText("Obj Name"), c.video ? "before" : c.name) << c.name;
    }
}
