#pragma once

class QUrl;

// The web origins that the client serves with data and actions: the service's own pages (the
// `serverPurchase` origin) and the courseware (the origin of the companion file's courseware
// address). Every other page gets no token, no relay, no sign-out and no bridge. GUI thread.
class LuTrustedOrigins {
public:
    LuTrustedOrigins() = delete;

    // True for a page address that may be loaded at all: https anywhere, http only on loopback.
    static bool isLoadable(const QUrl& url);
    // True when the URL's origin (scheme, host, port) is one of the service's origins.
    static bool isTrusted(const QUrl& url);
    // Same scheme, host and effective port.
    static bool sameOrigin(const QUrl& a, const QUrl& b);
};
