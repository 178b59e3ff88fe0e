/*
 * Passes blocks between one taking thread and any number of giving threads. Give pushes onto an
 * atomic list, and Take empties that list into a private one when the private one runs out. The
 * reference count keeps the pool alive until the owner and the last outstanding block are gone.
 */
#include "passive/capture/ReturnedBlocks.h"

#include <new>
#include <stdexcept>

ReturnedBlocks::Node ReturnedBlocks::s_ownerEnded{nullptr};

void* ReturnedBlocks::Take(size_t size) {
    if (m_blockSize == 0) {
        // A returned block holds the list link in its own first bytes, so it must have room for a
        // Node.
        m_blockSize = size < sizeof(Node) ? sizeof(Node) : size;
    } else if (size > m_blockSize) {
        throw std::logic_error("A pool of returned blocks was asked for blocks of two sizes");
    }
    if (m_free == nullptr) {
        m_free = m_returned.exchange(nullptr, std::memory_order_acquire);
    }
    if (m_free != nullptr) {
        Node* block = m_free;
        m_free = block->next;
        return block;
    }
    m_references.fetch_add(1, std::memory_order_relaxed);
    return ::operator new(m_blockSize);
}

void ReturnedBlocks::Give(void* block) {
    Node* node = static_cast<Node*>(block);
    Node* head = m_returned.load(std::memory_order_relaxed);
    do {
        // A failed exchange reloads `head`, so an owner ending meanwhile is noticed here.
        if (head == &s_ownerEnded) {
            ::operator delete(block);
            Release(1);
            return;
        }
        node->next = head;
    } while (!m_returned.compare_exchange_weak(head, node, std::memory_order_release, std::memory_order_relaxed));
}

void ReturnedBlocks::OwnerEnded() {
    size_t freed = 0;
    const auto free = [&freed](Node* list) {
        while (list != nullptr) {
            Node* next = list->next;
            ::operator delete(list);
            ++freed;
            list = next;
        }
    };
    free(m_free);
    m_free = nullptr;
    free(m_returned.exchange(&s_ownerEnded, std::memory_order_acquire));
    // With 5 blocks allocated and 3 back, the count falls from 6 to 2; the last two Give calls end
    // the pool.
    Release(freed + 1);
}

void ReturnedBlocks::Release(size_t count) {
    if (m_references.fetch_sub(count, std::memory_order_acq_rel) == count) {
        delete this;
    }
}
