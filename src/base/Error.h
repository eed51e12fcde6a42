#pragma once

#include <QString>
#include <stdexcept>

namespace qvn {

// An error raised by Quorvin's own code; its message is the German text the user sees.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The integer a settings text holds; throws the conversion error the user sees otherwise.
int toInteger(const QString& text);

} // namespace qvn
