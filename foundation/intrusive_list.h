// Singly linked lists threaded through the records themselves: any record
// with a `mpNext` pointer to its own type. The head is a pointer to the first
// record (null: empty).
#pragma once

// Puts the record in front.
template <typename T>
inline void intrusive_list_push(T** pp_head, T* p_node)
{
    p_node->mpNext = *pp_head;
    *pp_head = p_node;
}

// Takes the first record off (null when empty); its link is cleared.
template <typename T>
inline T* intrusive_list_pop(T** pp_head)
{
    T* p_node = *pp_head;
    if (p_node != nullptr) {
        *pp_head = p_node->mpNext;
        p_node->mpNext = nullptr;
    }
    return p_node;
}

// Pops every record and hands it to `free_node`.
template <typename T, typename FreeFn>
inline void intrusive_list_free(T** pp_head, FreeFn free_node)
{
    while (T* p_node = intrusive_list_pop(pp_head)) free_node(p_node);
}
