#include "ui/EscapeButtonManager.h"

#include "platform/Log.h"
#include "platform/World.h"

namespace tr {

const MessageTable* EscapeButtonManager::messages() const {
    static const MessageTable t = Messages<EscapeButtonManager>().table();
    return &t;
}

void EscapeButtonManager::AddEscapeButonFunction(const std::string& functionName, const std::string& functionParam) {
    EscapeButonFunctionStack.push_back(functionParam.empty() ? functionName : functionName + "*" + functionParam);
}

std::string EscapeButtonManager::DefaultEntry(const std::string& scene) {
    if (scene == "Home") return "ExitGame";
    if (scene == "Map") return "btnBackClick";
    if (scene == "Room") return "btnPauseClick";
    return "";
}

void EscapeButtonManager::Awake() { world().DontDestroyOnLoad(&gameObject()); }

void EscapeButtonManager::Start() { world().DontDestroyOnLoad(&gameObject()); }

void EscapeButtonManager::OnSceneLoaded(const std::string& scene) {
    EscapeButonFunctionStack.clear();
    bDisableEsc = false;
    if (const std::string e = DefaultEntry(scene); !e.empty()) EscapeButonFunctionStack.push_back(e);
}

void EscapeButtonManager::Update() {
    if (bDisableEsc) return;
    if (!world().GetBackKeyDown()) return;
    auto& stack = EscapeButonFunctionStack;
    if (!stack.empty()) {
        Log::write(std::to_string(stack.size()) + "    " + stack.back());
        bDisableEsc = true;
        const std::string top = stack.back();
        if (const auto star = top.find('*'); star != std::string::npos) {
            const std::string first = top.substr(0, star);
            const auto star2 = top.find('*', star + 1);
            const std::string second = top.substr(star + 1, star2 == std::string::npos ? std::string::npos : star2 - star - 1);
            Log::write(first);
            if (first == "ClosePopUpMenuEsc") {
                // Popped by the menu manager when the pop-up really closes.
                if (GameObject* canvas = world().Find("Canvas")) canvas->SendMessage("ClosePopUpMenuEsc", second);
            } else {
                if (GameObject* cam = world().mainCamera()) cam->SendMessage(first, second);
                if (!stack.empty()) stack.pop_back();
            }
        } else if (stack.size() == 1 && top == "btnPauseClick") {
            if (GameObject* cam = world().mainCamera()) cam->SendMessage("btnPauseClick");
        } else {
            stack.pop_back();
            if (GameObject* cam = world().mainCamera()) cam->SendMessage(top);
        }
    }
    StartRoutine("DisableEsc", DisableEsc());
}

Routine EscapeButtonManager::DisableEsc() {
    co_await WaitSeconds(2.0);
    bDisableEsc = false;
}

}  // namespace tr
