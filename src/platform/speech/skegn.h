#pragma once

// The speech-evaluation kit's C interface, as the evaluator uses it. An engine is made from a JSON
// configuration; each evaluation is started with JSON parameters, fed 16-bit PCM and stopped, and its
// answer (a JSON text) comes back through the callback on a thread of the kit. No callback runs
// after skegn_delete has returned. Functions answer 0 on success and a positive error code otherwise.

#ifdef __cplusplus
extern "C" {
#endif

struct skegn;

// Kinds of message given to the callback.
enum { SKEGN_MESSAGE_TYPE_JSON = 1 };

// Size of the request id buffer that skegn_start fills (terminating zero included).
enum { SKEGN_REQUEST_ID_SIZE = 64 };

// Receives one answer: the user data given to skegn_start, the request id, the message type and the
// message with its size in bytes (not zero-terminated). Returns 0.
typedef int (*skegn_callback)(const void* userData, const char* id, int type, const void* message, int size);

// A new engine, or null when the configuration is not accepted.
struct skegn* skegn_new(const char* config);
// Starts an evaluation; id receives the request id. A running evaluation is dropped without answer.
int skegn_start(struct skegn* engine, const char* params, char id[SKEGN_REQUEST_ID_SIZE], skegn_callback callback,
    const void* userData);
int skegn_feed(struct skegn* engine, const void* data, int size);
// Ends the audio of the evaluation; its answer follows through the callback.
int skegn_stop(struct skegn* engine);
// Drops the running evaluation without answer.
int skegn_cancel(struct skegn* engine);
// Frees the engine, waiting for a callback that is running; called from the callback itself, the
// engine goes once the callback has returned.
int skegn_delete(struct skegn* engine);

#ifdef __cplusplus
}
#endif
