#pragma once
// Start-up of src/meta: registers the folder's component types by the names templates
// use and its singletons' teardown hooks. Called once per process, before any World
// instantiates a template, from RegisterGameComponents.
namespace holdout {
void RegisterMetaModule();
}
