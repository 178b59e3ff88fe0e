#pragma once
// Shared records made on one thread and released on others, handed out again once every other owner has let go.
//
// The capture thread makes the records of every datagram, and each router worker the headers of what it routes;
// the worker that dissects a sample releases them, and every such release takes the making thread's heap lock, for
// which the pool's workers and the capture thread queue up. A record that its last other owner left is taken again
// as it is (its texts' and buffers' capacity with it), so the making thread stops allocating, and the releasing
// ones stop freeing, while no more than SLOTS of its records are in use. One thread takes from a recycler.
//
// The recycler keeps SLOTS records, taken in turn. A record still owned elsewhere when its turn comes is left to its
// owners and a new one takes its slot, so nothing waits and a record is never shared by two users.
#include <array>
#include <atomic>
#include <cstddef>
#include <memory>

template <class T, size_t SLOTS>
class RecordRecycler {
public:
    // A record for the caller alone: the one in the next slot when nobody else refers to it (the caller resets what
    // it reuses), otherwise a new default-made one. `weak_ptr`s to records must not be kept, since a record whose
    // last shared owner left is reused.
    std::shared_ptr<T> Take() {
        std::shared_ptr<T>& slot = m_slots[m_next];
        m_next = (m_next + 1) % SLOTS;
        if (slot && slot.use_count() == 1) {
            // The count was read relaxed; the last owner's release of its reference is ordered before what follows.
            std::atomic_thread_fence(std::memory_order_acquire);
            return slot;
        }
        slot = std::make_shared<T>();
        return slot;
    }

private:
    std::array<std::shared_ptr<T>, SLOTS> m_slots;
    size_t m_next = 0;
};
