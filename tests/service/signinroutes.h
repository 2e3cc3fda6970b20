#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace lutest {

class LocalService;

// Sign-in as the service checks it: the SMS-code sign-in accepts sampleCode for the sample phone
// numbers and refuses every other pair with wrongCodeError. Also a switch that answers every request
// with 102 (the account signed in on another device); requests answered by the switch are not
// recorded. Install after StudentRoutes and before LocalService::start.
class SigninRoutes {
public:
    static constexpr const char* s_sampleCode = "246810";
    static constexpr int s_wrongCodeError = 201;
    static constexpr int s_tokenError = 102;
    static QStringList samplePhones();

    explicit SigninRoutes(LocalService& service);

    void setAnswerAllWithTokenError(bool on);
    // How many requests were answered with the token error since the service started.
    int tokenErrorAnswers() const { return m_tokenErrorAnswers->load(); }

private:
    std::shared_ptr<std::atomic<bool>> m_answerTokenError;
    std::shared_ptr<std::atomic<int>> m_tokenErrorAnswers;
};

} // namespace lutest
