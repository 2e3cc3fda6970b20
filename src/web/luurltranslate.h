#pragma once

class QString;

// The navigation filter of every page: the client's in-house schemes are never navigated to.
class LuUrlTranslate {
public:
    virtual ~LuUrlTranslate() = default;

    // False when the URL text holds "schedule://" or "classroom://" anywhere (case-sensitive).
    virtual bool translate(const QString& url);
};
