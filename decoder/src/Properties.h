// Named properties: a doubly linked list, newest first, of 32-bit values or owned texts.
#pragma once
#include <cstdint>

namespace quavex {

class PropertyList {
public:
    PropertyList() = default;
    PropertyList(const PropertyList&) = delete;
    PropertyList& operator=(const PropertyList&) = delete;
    ~PropertyList() { clear(); }

    // 0, -900 (not found), -901 (other kind) or -100 (out of memory).
    int setValue(const char* name, int32_t value);
    int setText(const char* name, const char* text);
    int getValue(const char* name, int32_t* value) const;
    int getText(const char* name, const char** text) const;
    int remove(const char* name);
    void clear();
    int count() const;

private:
    struct Node {
        char* name;
        int kind;  // 1 = value, 0 = text
        int32_t value;
        char* text;
        Node* prev;
        Node* next;
    };
    Node* find(const char* name) const;
    int add(const char* name, int kind, int32_t value, const char* text);

    Node* head_ = nullptr;
};

char* copyText(const char* text);  // malloc'd copy, or null when out of memory

}  // namespace quavex
