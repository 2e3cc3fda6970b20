// lu-local-service: the local stand-in of the teaching service with its sample data, for using the
// client without the real service. Listens on 127.0.0.1 until interrupted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <condition_variable>
#include <mutex>

#include "localservice.h"
#include "signinroutes.h"
#include "studentroutes.h"
#include "updateroutes.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}
} // namespace

int main(int argc, char** argv)
{
    int port = 18080;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--port N]\n", argv[0]);
            return 2;
        }
    }
    if (port <= 0 || port > 65535) {
        std::fprintf(stderr, "invalid port\n");
        return 2;
    }

    lutest::LocalService service;
    // The sample student, schedule and records, the sign-in of the sample phone numbers (code
    // 246810), and the version check with its installer.
    lutest::StudentRoutes::install(service);
    lutest::SigninRoutes signin(service);
    lutest::UpdateRoutes updates(service);
    if (!service.start(port)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("lu-local-service listening on %s\n", qPrintable(service.baseUrl()));
    std::fflush(stdout);

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    sigset_t mask;
    sigemptyset(&mask);
    while (!g_stop)
        sigsuspend(&mask);
    service.stop();
    return 0;
}
