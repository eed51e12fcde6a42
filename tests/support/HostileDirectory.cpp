/*
 * Runs a small LDAP server on a loopback socket. The constructor opens the listener and starts a
 * thread in serve(), which accepts clients and, unless the behaviour is Silent, passes them to
 * talk(). There readRequest() takes one message at a time, and sendResult() and sendEntry() encode
 * the replies, which go out through sendBer(). The destructor raises m_stop to end these loops,
 * and the accepted descriptors stay open until it closes them.
 */
#include "HostileDirectory.h"

#include <arpa/inet.h>
#include <lber.h>
#include <ldap.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace qvn::test {

namespace {

// send() may take only part of the data, so the rest is sent in further rounds. MSG_NOSIGNAL turns
// a client that has gone away into an error return; without it SIGPIPE would end the test process.
bool sendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// recv() returns 0 when the client has closed, so a message cut off halfway counts as a failure
// too.
bool readExactly(int fd, unsigned char* into, size_t size) {
    while (size > 0) {
        const ssize_t n = ::recv(fd, into, size, 0);
        if (n <= 0)
            return false;
        into += n;
        size -= size_t(n);
    }
    return true;
}

// One LDAP message from the client: its id and the tag of its operation; false at the end.
bool readRequest(int fd, int* msgid, ber_tag_t* op) {
    unsigned char head[2];
    if (!readExactly(fd, head, 2) || head[0] != 0x30)
        return false;
    size_t length = head[1];
    std::string message(reinterpret_cast<char*>(head), 2);
    // A length byte from 0x80 up gives in its low seven bits how many length bytes follow, highest
    // first. For 0x82 0x01 0x2c, count is 2 and length becomes (1 << 8) | 0x2c = 300. More than
    // four would not fit into bytes.
    if (length & 0x80) {
        unsigned char bytes[4];
        const size_t count = length & 0x7f;
        if (count > 4 || !readExactly(fd, bytes, count))
            return false;
        message.append(reinterpret_cast<char*>(bytes), count);
        length = 0;
        for (size_t i = 0; i < count; ++i)
            length = (length << 8) | bytes[i];
    }
    std::string body(length, '\0');
    if (!readExactly(fd, reinterpret_cast<unsigned char*>(body.data()), length))
        return false;
    message += body;
    // The header is part of the buffer again, because "{" in ber_scanf() reads the tag and length
    // of the outer sequence. After the id, the next tag is that of the operation, which is only
    // peeked at.
    berval bv{ber_len_t(message.size()), message.data()};
    BerElement* ber = ber_init(&bv);
    ber_int_t id = 0;
    ber_len_t len = 0;
    const bool ok = ber_scanf(ber, "{i", &id) != LBER_ERROR;
    *op = ber_peek_tag(ber, &len);
    ber_free(ber, 1);
    *msgid = id;
    return ok;
}

// Takes over ber and frees it whether or not sending worked, so callers must not touch it
// afterwards.
bool sendBer(int fd, BerElement* ber) {
    berval* bv = nullptr;
    const bool flat = ber_flatten(ber, &bv) == 0;
    const bool sent = flat && sendAll(fd, bv->bv_val, bv->bv_len);
    ber_bvfree(bv);
    ber_free(ber, 1);
    return sent;
}

bool sendResult(int fd, int msgid, ber_tag_t type) {
    BerElement* ber = ber_alloc_t(LBER_USE_DER);
    // "t" sets the tag of the element after it, so the inner sequence carries the operation's type
    // instead of the plain sequence tag.
    ber_printf(ber, "{it{ess}}", msgid, type, LDAP_SUCCESS, "", "");
    return sendBer(fd, ber);
}

bool sendEntry(int fd, int msgid, int number, int valueBytes) {
    std::string value = "Name" + std::to_string(number);
    // For number 7 and valueBytes 10, "Name7" has 5 characters and gets five "x". A value already
    // long enough is neither padded nor cut.
    if (int(value.size()) < valueBytes)
        value.append(size_t(valueBytes) - value.size(), 'x');
    const std::string dn = "cn=" + std::to_string(number) + ",dc=quorvin,dc=test";
    BerElement* ber = ber_alloc_t(LBER_USE_DER);
    // The attribute list holds one attribute, "sn", with a set of one value. "o" takes a pointer
    // and a length, hence the two arguments for value.
    ber_printf(ber, "{it{s{{s[o]}}}}", msgid, LDAP_RES_SEARCH_ENTRY, dn.c_str(), "sn", value.data(),
               ber_len_t(value.size()));
    return sendBer(fd, ber);
}

} // namespace

HostileDirectory::HostileDirectory(Behaviour behaviour, int entries, int valueBytes)
    : m_behaviour(behaviour)
    , m_entries(entries)
    , m_valueBytes(valueBytes) {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listener, 16);
    // The port was left at 0 for the bind, so the system picks a free one, and it has to be read
    // back here for port().
    socklen_t size = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
    // Started last, since serve() uses the listener at once.
    m_thread = std::thread([this] { serve(); });
}

HostileDirectory::~HostileDirectory() {
    m_stop = true;
    ::shutdown(m_listener, SHUT_RDWR);
    // The thread uses m_listener and appends to m_clients, so it must have ended before either is
    // closed or walked through.
    m_thread.join();
    ::close(m_listener);
    for (int fd : m_clients)
        ::close(fd);
}

void HostileDirectory::serve() {
    while (!m_stop) {
        pollfd p{m_listener, POLLIN, 0};
        // The 100 ms limit lets the loop look at m_stop again even when no client comes.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        // one client at a time; a silent one is kept open and never read
        m_clients.push_back(fd);
        if (m_behaviour != Behaviour::Silent)
            talk(fd);
    }
}

void HostileDirectory::talk(int fd) {
    int msgid = 0;
    ber_tag_t op = 0;
    while (!m_stop && readRequest(fd, &msgid, &op)) {
        if (op == LDAP_REQ_BIND) {
            if (!sendResult(fd, msgid, LDAP_RES_BIND))
                return;
        } else if (op == LDAP_REQ_SEARCH) {
            // Goes on reading, so an unbind or a closed connection still ends the talk.
            if (m_behaviour == Behaviour::SearchNeverAnswered)
                continue;
            for (int i = 1; i <= m_entries && !m_stop; ++i) {
                if (!sendEntry(fd, msgid, i, m_valueBytes))
                    return;
                // Counts entries handed over in full, summed over all searches and clients.
                ++m_sent;
            }
            if (!sendResult(fd, msgid, LDAP_RES_SEARCH_RESULT))
                return;
        } else if (op == LDAP_REQ_UNBIND) {
            return;
        }
    }
}

} // namespace qvn::test
