// The library's context, the message and diagnostics routes, the session
// guard and the records in progress.
#include "context.h"

#include "texts.h"

namespace corvella {

// The context is built on the first call, not at load time, so code in other files can use it
// without depending on the order of static initialisation.
Context& Ctx() {
    static Context context;
    return context;
}

SessionState& Session() { return Ctx().session; }

void ShowMessage(std::string_view text) {
    // The copy is destroyed on return, so a handler that wants to keep the text must copy it.
    const std::string owned(text);  // the handler gets a NUL-terminated copy
    const Context& context = Ctx();
    if (context.message_handler != nullptr) {
        context.message_handler(owned.c_str(), context.message_context);
    } else {
        platform::ShowDefaultMessage(owned);
    }
}

bool RequireSession() {
    if (Session().Started) return true;
    ShowMessage(texts::kNoSession);
    return false;
}

// The log and fields hold views into the host's arguments and the line buffer, so they are emptied
// along with it.
void Record::Clear() noexcept {
    Code = {};
    RecordLog.clear();
    ErrorList.clear();
    ObservationList.clear();
    Line.clear();
    Fields.clear();
}

// The records form a stack with records_in_use as its depth. If a handler starts a record while
// one is in progress, the depth is 1 and the new lease takes index 1, leaving the outer record
// alone.
RecordLease::RecordLease() {
    Context& context = Ctx();
    if (context.records_in_use == context.records.size()) {
        // Each record has its own allocation, so pointers held by outer leases stay good when the
        // vector grows.
        context.records.push_back(std::make_unique<Record>());
    }
    record_ = context.records[context.records_in_use].get();
    ++context.records_in_use;
    record_->Clear();
}

// Only the depth is lowered, so leases must end in reverse order of their start, as scoped objects
// do.
RecordLease::~RecordLease() {
    record_->Clear();
    --Ctx().records_in_use;
}

}  // namespace corvella

extern "C" {

CORVELLA_API void CORVELLA_CALL Define_Mensagens_FCI(Corvella_Mensagem handler, void* context) {
    corvella::Serialized([&] {
        corvella::Ctx().message_handler = handler;
        corvella::Ctx().message_context = context;
    });
}

CORVELLA_API void CORVELLA_CALL Define_Diagnosticos_FCI(Corvella_Diagnostico handler, void* context) {
    corvella::Serialized([&] {
        corvella::Ctx().diagnostics_handler = handler;
        corvella::Ctx().diagnostics_context = context;
    });
}

CORVELLA_API int32_t CORVELLA_CALL Info_Versao(void) {
    return corvella::Serialized(int32_t{307}, [] { return int32_t{307}; });
}

}  // extern "C"
