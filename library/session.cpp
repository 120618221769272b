// The process-wide session state, the message channel and the session guard.
#include "Unit_Validacao_FCI.h"
#include "corvella.h"
#include "platform.h"
#include "texts.h"

namespace corvella {

namespace {

struct MessageRoute {
    Corvella_Mensagem handler = nullptr;
    void* context = nullptr;
};

MessageRoute& Route() {
    static MessageRoute route;
    return route;
}

}  // namespace

SessionState& Session() {
    static SessionState state;
    return state;
}

void ShowMessage(std::string_view text) {
    const std::string owned(text);  // the handler gets a NUL-terminated copy
    const MessageRoute route = Route();
    if (route.handler != nullptr) {
        route.handler(owned.c_str(), route.context);
    } else {
        platform::ShowDefaultMessage(owned);
    }
}

void ClearRecordLists() noexcept {
    SessionState& session = Session();
    session.RecordLog.clear();
    session.ErrorList.clear();
    session.ObservationList.clear();
}

bool RequireSession() {
    if (Session().Started) return true;
    ShowMessage(texts::kNoSession);
    return false;
}

}  // namespace corvella

extern "C" {

CORVELLA_API void CORVELLA_CALL Define_Mensagens_FCI(Corvella_Mensagem handler, void* context) {
    corvella::Route() = {handler, context};
}

CORVELLA_API int32_t CORVELLA_CALL Info_Versao(void) { return 307; }

}  // extern "C"
