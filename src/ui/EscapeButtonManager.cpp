/*
 * Runs the top action of a shared stack when the back key goes down, then ignores the key for two
 * seconds. Pushing an action returns a token carrying the entry's id, and each scene load empties
 * the stack, so a scene's own entries must be pushed after that.
 */
#include "ui/EscapeButtonManager.h"

#include "platform/Log.h"
#include "platform/World.h"

namespace tr {

const MessageTable* EscapeButtonManager::messages() const {
    static const MessageTable t = Messages<EscapeButtonManager>().table();
    return &t;
}

BackKeyToken EscapeButtonManager::AddEscapeButonFunction(const std::string& functionName, const std::string& functionParam,
                                                         std::function<void()> action, BackRule rule) {
    // The token carries this id, not a stack position, since positions shift as entries come and
    // go.
    const std::uint64_t id = ++lastEntryId;
    EscapeButonFunctionStack.push_back({id, functionName, functionParam, std::move(action), rule});
    return BackKeyToken(id);
}

void EscapeButtonManager::Awake() { world().DontDestroyOnLoad(&gameObject()); }

void EscapeButtonManager::Start() { world().DontDestroyOnLoad(&gameObject()); }

void EscapeButtonManager::OnSceneLoaded(const std::string&) {
    // This manager lives from the first scene on, so it hears of a load before the new scene's controllers.
    EscapeButonFunctionStack.clear();
    bDisableEsc = false;
}

void EscapeButtonManager::Update() {
    if (bDisableEsc) return;
    if (!world().GetBackKeyDown()) return;
    auto& stack = EscapeButonFunctionStack;
    if (!stack.empty()) {
        // A copy: the action may push, pop or clear.
        const Entry top = stack.back();
        Log::write(std::to_string(stack.size()) + "    " + top.name());
        bDisableEsc = true;
        if (!top.functionParam.empty()) Log::write(top.functionName);
        // Popping comes before the action runs, so an entry the action pushes is not the one
        // removed. A stayWhenAlone entry stays in a stack of one but goes from a stack of two.
        if (top.rule == BackRule::pop || (top.rule == BackRule::stayWhenAlone && stack.size() > 1)) stack.pop_back();
        if (top.action) top.action();
    }
    StartRoutine("DisableEsc", DisableEsc());
}

Routine EscapeButtonManager::DisableEsc() {
    co_await WaitSeconds(2.0);
    bDisableEsc = false;
}

}  // namespace tr
