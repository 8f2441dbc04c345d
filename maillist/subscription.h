// The sign-up's rules: which typed addresses pass, and the request that subscribes one.
#pragma once

#include <string>
#include <string_view>

namespace qm::maillist {

// The address check. With characters numbered from 1, the text passes only when
//  1. it holds an "@", the first one at position 2 or later;
//  2. it holds a ".", the first one at position 2 or later;
//  3. the first "@" stands before the first ".";
//  4. it holds none of "<", ">", "?" and "&";
//  5. its last character is not a ".".
// The text is UTF-8; the rules only look at ASCII characters, whose places are the same in bytes.
bool AddressPasses(std::string_view address);

// The address as a query value: every byte except letters, digits, "-", ".", "_", "~" and "@"
// percent-encoded, so that a "#", "+", "%", "=" or a space typed into the field reaches the page
// as typed instead of cutting or changing the request.
std::string EncodeQueryValue(std::string_view value);

// "http://" + host + "/cgi-bin/sub.pl?email=" + the encoded address + "&list=plover&saver=1".
std::string SubscriptionUrl(std::string_view host, std::string_view address);

}  // namespace qm::maillist
