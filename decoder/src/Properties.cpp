#include "Properties.h"

#include <cstdlib>
#include <cstring>

#include "../quavex.h"

namespace quavex {

char* copyText(const char* text) {
    if (!text) text = "";
    size_t n = std::strlen(text) + 1;
    char* p = static_cast<char*>(std::malloc(n));
    if (p) std::memcpy(p, text, n);
    return p;
}

PropertyList::Node* PropertyList::find(const char* name) const {
    if (!name) return nullptr;
    for (Node* n = head_; n; n = n->next)
        if (std::strcmp(n->name, name) == 0) return n;
    return nullptr;
}

int PropertyList::add(const char* name, int kind, int32_t value, const char* text) {
    Node* n = static_cast<Node*>(std::calloc(1, sizeof(Node)));
    if (!n) return QUAVEX_E_NOMEM;
    n->name = copyText(name);
    n->text = kind == 0 ? copyText(text) : nullptr;
    if (!n->name || (kind == 0 && !n->text)) {
        std::free(n->name);
        std::free(n->text);
        std::free(n);
        return QUAVEX_E_NOMEM;
    }
    n->kind = kind;
    n->value = value;
    n->next = head_;
    if (head_) head_->prev = n;
    head_ = n;
    return 0;
}

int PropertyList::setValue(const char* name, int32_t value) {
    if (!name) return QUAVEX_E_PARAM;
    Node* n = find(name);
    if (!n) return add(name, 1, value, nullptr);
    if (n->kind != 1) return QUAVEX_E_PROPERTY_KIND;
    n->value = value;
    return 0;
}

int PropertyList::setText(const char* name, const char* text) {
    if (!name) return QUAVEX_E_PARAM;
    Node* n = find(name);
    if (!n) return add(name, 0, 0, text);
    if (n->kind != 0) return QUAVEX_E_PROPERTY_KIND;
    char* copy = copyText(text);
    if (!copy) return QUAVEX_E_NOMEM;
    std::free(n->text);
    n->text = copy;
    return 0;
}

int PropertyList::getValue(const char* name, int32_t* value) const {
    Node* n = find(name);
    if (!n) return QUAVEX_E_NO_PROPERTY;
    if (n->kind != 1) return QUAVEX_E_PROPERTY_KIND;
    if (value) *value = n->value;
    return 0;
}

int PropertyList::getText(const char* name, const char** text) const {
    Node* n = find(name);
    if (!n) return QUAVEX_E_NO_PROPERTY;
    if (n->kind != 0) return QUAVEX_E_PROPERTY_KIND;
    if (text) *text = n->text;
    return 0;
}

int PropertyList::remove(const char* name) {
    Node* n = find(name);
    if (!n) return QUAVEX_E_NO_PROPERTY;
    if (n->prev) n->prev->next = n->next; else head_ = n->next;
    if (n->next) n->next->prev = n->prev;
    std::free(n->name);
    std::free(n->text);
    std::free(n);
    return 0;
}

void PropertyList::clear() {
    while (head_) {
        Node* next = head_->next;
        std::free(head_->name);
        std::free(head_->text);
        std::free(head_);
        head_ = next;
    }
}

int PropertyList::count() const {
    int c = 0;
    for (Node* n = head_; n; n = n->next) ++c;
    return c;
}

}  // namespace quavex
