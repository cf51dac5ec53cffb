// The excavator's arm rig. Each physics step it reads the pressed flags of ButtonsInfo and
// turns the upper body about its up axis and the arm joints about their local X axes, within
// fixed limits, at rates proportional to `speed`. The shafts and holders of the arm's
// hydraulic linkage follow their main joints with rates, limits and conditions of their own.
// The swing buttons turn the upper body as the player sees it: with the arm facing the camera
// they turn the other way round, so that left always carries the arm to the screen's left.
// One audio source plays the looping motor sound while buttons are held and the end sound
// when they are let go; the buttons form two sound groups (upper body and first arm; second
// arm and bucket).
//
// Every arm joint has an accumulator in degrees. A joint keeps its scene pose until it first
// moves; from then on its local rotation is (accumulator, 0, 0), a pure turn about X.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class ExcivtorControllar : public Engine::Behaviour {
    SW_COMPONENT(ExcivtorControllar, Engine::Behaviour)
public:
    // ---- joints (scene-set) ----
    /// The upper body; turns about its own up axis at 10 degrees per second, without limit.
    Engine::Ref<Engine::Object> mainBody;
    Engine::Ref<Engine::Object> firstArm;
    Engine::Ref<Engine::Object> firstArmShaftHolder;
    Engine::Ref<Engine::Object> secondArm;
    Engine::Ref<Engine::Object> armShaft;
    Engine::Ref<Engine::Object> armShaftHolder;
    Engine::Ref<Engine::Object> bucket;
    Engine::Ref<Engine::Object> bucketShafit;
    Engine::Ref<Engine::Object> bucketHolder;

    /// Accumulator of the second arm, degrees, -60..0.
    float secondArmRotation = 0.0f;
    /// Accumulator of the bucket, degrees, -95..0.
    float bucketRotation = 0.0f;
    /// Common rate factor of all arm joints (not of the upper body).
    int speed = 0;

    // ---- sound ----
    /// The one source of both sound groups.
    Engine::Ref<Engine::AudioSource> audioSource;
    /// Looping motor sound while buttons are held.
    Engine::Asset<Engine::AudioClip> armRotateClip;
    /// One-shot sound when a sound group is let go.
    Engine::Asset<Engine::AudioClip> endClip;

    // ---- limits of the accumulators, degrees, and rates of their joints ----
    // An arm joint's rate is in degrees per second per unit of `speed`; a follower's rate and
    // the condition it moves under stand beside its limits.
    static constexpr float kFirstArmMin = -20.0f, kFirstArmMax = 30.0f;
    static constexpr float kFirstArmRate = 5.0f;
    static constexpr float kFirstArmShaftHolderMin = -19.0f, kFirstArmShaftHolderMax = 32.5f;
    /// Follows the first arm, same sign.
    static constexpr float kFirstArmShaftHolderRate = 5.2f;
    static constexpr float kSecondArmMin = -60.0f, kSecondArmMax = 0.0f;
    static constexpr float kSecondArmRate = 6.0f;
    static constexpr float kArmShaftMin = 0.0f, kArmShaftMax = 52.0f;
    /// Follows the second arm, opposite sign.
    static constexpr float kArmShaftRate = 5.2f;
    static constexpr float kArmShaftHolderMin = -9.5f, kArmShaftHolderMax = 0.0f;
    /// Second arm out and down: the shaft holder falls at the first rate while it is above
    /// kArmShaftHolderSlowAbove (degrees, its angle before the step), at the second beyond.
    static constexpr float kArmShaftHolderDownRate = 1.5f, kArmShaftHolderDownSlowRate = 0.95f;
    static constexpr float kArmShaftHolderSlowAbove = -7.5f;
    /// Second arm in and up: the shaft holder rises by the arm shaft's new angle, at the fast
    /// rate below kArmShaftLow, at the other between kArmShaftLow and kArmShaftHigh (both
    /// exclusive), and not at all at exactly kArmShaftLow or from kArmShaftHigh on (degrees).
    static constexpr float kArmShaftHolderUpRate = 1.0f, kArmShaftHolderUpFastRate = 2.0f;
    static constexpr float kArmShaftLow = 13.0f, kArmShaftHigh = 37.0f;
    static constexpr float kBucketMin = -95.0f, kBucketMax = 0.0f;
    static constexpr float kBucketRate = 19.0f;
    static constexpr float kBucketShafitMin = 4.75f, kBucketShafitMax = 100.0f;
    /// Follows the bucket, opposite sign: the first rate while the bucket's new angle is above
    /// kBucketBend (degrees), the second at or below it.
    static constexpr float kBucketShafitRate = 16.865f, kBucketShafitBentRate = 21.2f;
    static constexpr float kBucketBend = -47.5f;
    static constexpr float kBucketHolderMin = 0.0f, kBucketHolderMax = 3.0f;
    /// Follows the bucket, opposite sign, only while the bucket's new angle is below
    /// kBucketBend.
    static constexpr float kBucketHolderRate = 1.2f;
    /// Upper-body turn rate, degrees per second (not scaled by `speed`).
    static constexpr float kBaseTurnRate = 10.0f;

    // ---- read-only state ----
    float FirstArmRotation() const { return firstArmRotation_; }
    float FirstArmShaftHolderRotation() const { return firstArmShaftHolderRotation_; }
    float ArmShaftRotation() const { return armShaftRotation_; }
    float ArmShaftHolderRotation() const { return armShaftHolderRotation_; }
    float BucketShafitRotation() const { return bucketShafitRotation_; }
    float BucketHolderRotation() const { return bucketHolderRotation_; }
    /// The upper body and first arm group is playing its loop.
    bool BaseGroupLooping() const { return end_; }
    /// The second arm and bucket group is playing its loop.
    bool HingeGroupLooping() const { return pause_; }
    /// The swing buttons turn the other way round for the press in progress: the arm faced
    /// the camera when it began (see SwingView). Decided at each new press, so a swing that
    /// carries the arm past the side of the view keeps going the same way.
    bool SwingMirrored() const { return swingSign_ < 0.0f; }

    void OnPhysicsStep() override;

private:
    void Step(float dt);
    void BaseSound(Engine::AudioSource& source);
    void HingeSound(Engine::AudioSource& source);

    // The accumulators not set in the scene start at a limit of their joints.
    float firstArmRotation_ = kFirstArmMin;
    float firstArmShaftHolderRotation_ = kFirstArmShaftHolderMin;
    float armShaftRotation_ = kArmShaftMin;
    float armShaftHolderRotation_ = kArmShaftHolderMax;
    float bucketShafitRotation_ = kBucketShafitMin;
    float bucketHolderRotation_ = kBucketHolderMin;
    bool end_ = false;        // the base sound group's loop plays
    bool pause_ = false;      // the hinge sound group's loop plays
    bool swinging_ = false;   // a swing button was held in the last step
    float swingSign_ = 1.0f;  // -1: the swing buttons turn mirrored for this press
};
