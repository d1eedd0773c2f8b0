/*
 * Holds the parts of view creation that need no template parameter, so the header can do without
 * the instantiation code. InstantiateView calls the first two, and UiRootObject supplies the usual
 * parent. Failures throw, so callers need no null checks.
 */
#include "ui/ViewPattern.h"

#include <stdexcept>

#include "engine/resources/instantiate.h"
#include "ui/UIManager.h"

namespace holdout {

engine::GameObject* InstantiateTemplate(std::string_view templatePath, engine::GameObject* parent) {
  engine::GameObject* obj = engine::Instantiate(templatePath, parent);
  if (!obj) throw std::runtime_error("the view template " + std::string(templatePath) + " could not be built");
  return obj;
}

void ThrowMissingView(std::string_view templatePath, std::string_view typeName) {
  throw std::runtime_error("the view template " + std::string(templatePath) + " has no " + std::string(typeName) +
                           " on its root object");
}

engine::GameObject* UiRootObject() {
  UIManager* ui = UIManager::Instance();
  // Instance is empty until UIManager::Awake has run.
  if (!ui || !ui->gameObject()) throw std::runtime_error("a view was created before the UI root");
  return ui->gameObject();
}

}  // namespace holdout
