#pragma once
// BuildMenuScene(scene) ends with AddMenuLeads(*manager);
//
// The "Menu" scene's registration, favourites and contact parts: the inputs and error look
// of the newsletter panel, the favourites manager with the authored trip ids
// (assets/favorites/trip-ids.json) and its list panel, the heart on the trip view's footer
// bar, and the contact panel with its button in the options menu.
class MenuManagment;
class ScriptRunner;

void AddMenuLeads(MenuManagment& manager);
// The script's "await-network", and what "dump" says of inputs, their error colours and
// the favourites list.
void RegisterLeadsScriptFeatures(ScriptRunner& runner);
