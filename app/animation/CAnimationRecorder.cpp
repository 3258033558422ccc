/*
 * Adapts a GRecorder to the life cycle of a player: initialize prepares the recording before the
 * thread starts, run makes the record call that fits the mode on the player thread, and the
 * destructor ends what was prepared. m_prepared links the two ends, so a recorder whose
 * preparation was refused is destroyed without end_of_recording.
 */
#include "app/animation/CAnimationRecorder.h"

#include "scene3d/document/GRecorder.h"

const type_info CAnimationRecorder::gTypeInfo_("CAnimationRecorder");

const type_info& CAnimationRecorder::getTypeInfo_() const
{
    return gTypeInfo_;
}

void* CAnimationRecorder::cast_to_(const type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<CAnimationRecorder*>(this);
    return CAnimationPlayer::cast_to_(type);
}

CAnimationRecorder::CAnimationRecorder(CAnimatorBar* bar, MovieController& controller, int mode,
                                       long from, long to, long every)
    : CAnimationPlayer(bar), m_recorder(std::make_unique<GRecorder>(controller)), m_mode(mode),
      m_from(from), m_to(to), m_every(every)
{
}

CAnimationRecorder::~CAnimationRecorder()
{
    if (m_prepared)
        m_recorder->end_of_recording();
}

bool CAnimationRecorder::initialize()
{
    // A recorder handed over again starts from its own remembered frame.
    if (m_prepared)
        return true;
    m_prepared = m_recorder->prepare_to_recording(true);
    return m_prepared;
}

void CAnimationRecorder::run()
{
    switch (m_mode)
    {
    case AllFrames:
        m_recorder->record(true);
        break;
    case SingleFrame:
        m_recorder->record(m_from, true);
        break;
    case Range:
        m_recorder->record(m_from, m_to, m_every, true);
        break;
    // A mode outside the three renders nothing; the run returns at once and ends like any other.
    default:
        break;
    }
}

void CAnimationRecorder::interrupt()
{
    m_recorder->interrupt();
}
