#pragma once

// The HTTP operations of every sender in the program. The values are the service layer's
// operation codes.
enum class LuHttpOperation {
    Head = 1,
    Get = 2,
    Put = 3,
    Post = 4,
    Delete = 5,
};
