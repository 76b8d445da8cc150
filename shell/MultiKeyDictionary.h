#pragma once
// MultiKeyDictionary<std::string, int, Trip*> byMonth;
// byMonth["Paris"][6] = trip;                     // reading by the first key adds it
// if (byMonth.ContainsKey("Paris", 6)) ...
#include <map>

template <class K1, class K2, class V>
class MultiKeyDictionary : public std::map<K1, std::map<K2, V>> {
public:
    using Inner = std::map<K2, V>;

    // Reading by the first key adds an empty inner dictionary when the key is absent.
    Inner& operator[](const K1& key1) { return std::map<K1, Inner>::operator[](key1); }

    bool ContainsKey(const K1& key1, const K2& key2) const {
        auto outer = this->find(key1);
        return outer != this->end() && outer->second.count(key2) != 0;
    }
};
