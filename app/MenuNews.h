#pragma once
// AddNewsList(*newsPanel, alerts);   // in the "Menu" scene, once the news panel and its alerts exist
namespace engine {
class Object;
}
class MenuBase;
class ScriptRunner;

// Fills the news panel: a scroll view whose column holds the alerts list (moved there, first)
// and then the news list with its item and retry templates and its loader. The list loads
// when the panel is first opened.
void AddNewsList(MenuBase& newsPanel, engine::Object* alerts);

// The script lines a tester of the news list needs: `scroll PATH Y` and `settle`.
void RegisterNewsScriptFeatures(ScriptRunner& runner);
