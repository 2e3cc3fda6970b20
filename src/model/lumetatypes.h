#pragma once

// Registers the records that travel through queued connections and QVariant payloads under their
// fixed names, each also in its reference form ("UserData&"), so that signals declared with
// reference arguments can be queued. Idempotent and callable from any thread.
void registerLuMetaTypes();
