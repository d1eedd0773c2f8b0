#pragma once
// Start-up of src/meta: registers the folder's component types by the names templates
// use, its singletons' teardown hooks, the creators of its views for UIManager.Init,
// and its answer to the ui's IMetaScreens. Called once per process, before any World
// instantiates a template, from RegisterGameComponents.
namespace holdout {
void RegisterMetaModule();
}
