/*
 * Turns a click on a button that is not interactable into a message, whose receiver, name and
 * argument come from the scene's data. With no Button on the same object, or no message name, the
 * click does nothing.
 */
#include "ui/LockedTap.h"

#include <nlohmann/json.hpp>

#include "platform/Components.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace tr {

void LockedTap::configure(const nlohmann::json& f, SceneLoader&) {
    target = f.value("target", "");
    call = f.value("call", "");
    if (auto it = f.find("arg"); it != f.end()) {
        // Integers are tested first because is_number also accepts them: 3 stays an int, 3.5
        // becomes a float.
        if (it->is_number_integer())
            arg = it->get<int>();
        else if (it->is_number())
            arg = it->get<float>();
        else if (it->is_string())
            arg = it->get<std::string>();
    }
}

void LockedTap::OnPointer(PointerKind k, const PointerEvent&) {
    if (k != PointerKind::Click || call.empty()) return;
    const Button* b = gameObject().GetComponent<Button>();
    if (!b || b->interactable) return;
    GameObject* t = target.empty() ? &gameObject() : world().Find(target);
    if (!t) {
        Log::write("locked tap " + gameObject().name() + ": no object " + target);
        return;
    }
    t->SendMessage(call, arg);
}

}  // namespace tr
