/*
 * Moves the excavator's arm from the shared pressed flags, one physics step at a time. Each step
 * settles the swing direction, turns the upper body, then advances the joints of every pressed
 * flag through accumulators that are clamped and written out as local rotations. Main joints move
 * before their linkage followers, because some follower rates are chosen from the angle just
 * reached. Sound comes last, with two button groups taking turns on one audio source.
 */
#include "excavator/ExcivtorControllar.h"

#include <algorithm>

#include "excavator/ButtonsInfo.h"
#include "excavator/SwingView.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"

using namespace Engine;

// Only the second arm's and the bucket's accumulators are fields here; the other six start from
// the limits given in the class.
SW_REFLECT(ExcivtorControllar) {
    type.Field("mainBody", &ExcivtorControllar::mainBody);
    type.Field("firstArm", &ExcivtorControllar::firstArm);
    type.Field("firstArmShaftHolder", &ExcivtorControllar::firstArmShaftHolder);
    type.Field("secondArm", &ExcivtorControllar::secondArm);
    type.Field("armShaft", &ExcivtorControllar::armShaft);
    type.Field("armShaftHolder", &ExcivtorControllar::armShaftHolder);
    type.Field("bucket", &ExcivtorControllar::bucket);
    type.Field("bucketShafit", &ExcivtorControllar::bucketShafit);
    type.Field("bucketHolder", &ExcivtorControllar::bucketHolder);
    type.Field("secondArmRotation", &ExcivtorControllar::secondArmRotation);
    type.Field("bucketRotation", &ExcivtorControllar::bucketRotation);
    type.Field("speed", &ExcivtorControllar::speed);
    type.Field("audioSource", &ExcivtorControllar::audioSource);
    type.Field("armRotateClip", &ExcivtorControllar::armRotateClip);
    type.Field("endClip", &ExcivtorControllar::endClip);
}

namespace {

// Clamps an accumulator to its limits and writes the joint's local rotation as a pure turn
// about X; an unset joint keeps only its accumulator.
void Apply(const Ref<Object>& joint, float& accumulator, float lo, float hi) {
    accumulator = std::clamp(accumulator, lo, hi);
    if (Object* o = joint.Get()) o->GetTransform().SetLocalRotation(Euler(accumulator, 0, 0));
}

// joint += rate: the accumulator grows by dt x rate, then is clamped and written.
void Turn(const Ref<Object>& joint, float& accumulator, float lo, float hi, float dt, float rate) {
    // With speed 2 and a step of 0.02 s the first arm's rate of 5 gives 0.2 degrees, so -20
    // becomes -19.8. At speed 0 the angle stays put, but the clamped pose is still written.
    accumulator = accumulator + dt * rate;
    Apply(joint, accumulator, lo, hi);
}

// The upper body turns about its own local up axis.
void TurnBody(const Ref<Object>& body, float degrees) {
    if (Object* o = body.Get()) {
        Transform& t = o->GetTransform();
        // Multiplying on the right makes this a turn in the body's own frame, so a tilted machine
        // swings about its tilted axis.
        t.SetLocalRotation(t.LocalRotation() * AngleAxis(degrees, Axis::Up));
    }
}

}  // namespace

void ExcivtorControllar::OnPhysicsStep() {
    Step(GetWorld().GetTime().deltaTime);
}

void ExcivtorControllar::Step(float dt) {
    const float s = static_cast<float>(speed);

    // Which way the swing buttons turn is decided as a press begins, from the view then.
    const bool swinging = ButtonsInfo::baseLeftPressing || ButtonsInfo::baseRightPressing;
    if (swinging && !swinging_) {
        const Camera* view = Camera::Current(GetWorld());
        const Object* body = mainBody.Get();
        // Without a current camera or a body the sign is 1, so left turns by a negative angle and
        // right by a positive one.
        swingSign_ = view && body ? SwingView::Sign(body->GetTransform().Forward(),
                                                    view->GetTransform().Forward())
                                  : 1.0f;
    }
    // Updated after the test above, so the direction is decided anew only after a step with both
    // swing buttons up. Sliding from left to right without such a gap keeps the old sign.
    swinging_ = swinging;
    if (ButtonsInfo::baseLeftPressing) TurnBody(mainBody, -kBaseTurnRate * swingSign_ * dt);
    if (ButtonsInfo::baseRightPressing) TurnBody(mainBody, kBaseTurnRate * swingSign_ * dt);

    if (ButtonsInfo::arm1downPressing) {
        Turn(firstArm, firstArmRotation_, kFirstArmMin, kFirstArmMax, dt, kFirstArmRate * s);
        Turn(firstArmShaftHolder, firstArmShaftHolderRotation_, kFirstArmShaftHolderMin,
             kFirstArmShaftHolderMax, dt, kFirstArmShaftHolderRate * s);
    }
    if (ButtonsInfo::arm1upPressing) {
        Turn(firstArm, firstArmRotation_, kFirstArmMin, kFirstArmMax, dt, -kFirstArmRate * s);
        Turn(firstArmShaftHolder, firstArmShaftHolderRotation_, kFirstArmShaftHolderMin,
             kFirstArmShaftHolderMax, dt, -kFirstArmShaftHolderRate * s);
    }

    if (ButtonsInfo::bucketdownPressing) {
        Turn(secondArm, secondArmRotation, kSecondArmMin, kSecondArmMax, dt, -kSecondArmRate * s);
        Turn(armShaft, armShaftRotation_, kArmShaftMin, kArmShaftMax, dt, kArmShaftRate * s);
        // The holder slows down over the last part of its travel.
        const float f = armShaftHolderRotation_ > kArmShaftHolderSlowAbove
                            ? kArmShaftHolderDownRate
                            : kArmShaftHolderDownSlowRate;
        // At speed 1 the holder takes 5 s from 0 to -7.5 at 1.5 degrees per second, then about 2.1
        // s for the last 2 degrees at 0.95.
        Turn(armShaftHolder, armShaftHolderRotation_, kArmShaftHolderMin, kArmShaftHolderMax, dt,
             -f * s);
    }
    if (ButtonsInfo::bucketupPressing) {
        Turn(secondArm, secondArmRotation, kSecondArmMin, kSecondArmMax, dt, kSecondArmRate * s);
        Turn(armShaft, armShaftRotation_, kArmShaftMin, kArmShaftMax, dt, -kArmShaftRate * s);
        // The holder's rate depends on the shaft's new angle; exactly at the low bound, or
        // from the high one on, it stays where it is.
        const float a = armShaftRotation_;
        // At speed 1, a shaft coming back from 52 leaves the holder still down to 37, raises it
        // about 4.6 degrees on the way to 13 and 5 more on the way to 0. That just covers the
        // holder's 9.5 degrees of travel, so changing one rate or bound upsets the fit.
        if (a > kArmShaftLow && a < kArmShaftHigh)
            armShaftHolderRotation_ = armShaftHolderRotation_ + dt * (kArmShaftHolderUpRate * s);
        else if (a < kArmShaftLow)
            armShaftHolderRotation_ =
                armShaftHolderRotation_ + dt * (kArmShaftHolderUpFastRate * s);
        Apply(armShaftHolder, armShaftHolderRotation_, kArmShaftHolderMin, kArmShaftHolderMax);
    }

    if (ButtonsInfo::arm2upPressing) {
        Turn(bucket, bucketRotation, kBucketMin, kBucketMax, dt, -kBucketRate * s);
        const float b = bucketRotation;
        const float k = b > kBucketBend ? kBucketShafitRate : kBucketShafitBentRate;
        // The bend lies halfway through the bucket's 95 degrees. At speed 1 each half takes 2.5 s,
        // so the follower gains about 42.2 and then 53 degrees, going from 4.75 to about 99.9,
        // just inside its limit of 100.
        Turn(bucketShafit, bucketShafitRotation_, kBucketShafitMin, kBucketShafitMax, dt, k * s);
        // The lower half of the bucket's travel lasts 2.5 s at speed 1, and 2.5 x 1.2 is exactly
        // the holder's 3 degrees.
        if (b < kBucketBend)
            bucketHolderRotation_ = bucketHolderRotation_ + dt * kBucketHolderRate * s;
        Apply(bucketHolder, bucketHolderRotation_, kBucketHolderMin, kBucketHolderMax);
    }
    // Mirrors the curl above with the signs reversed; the bend is again tested on the bucket's new
    // angle, so both directions switch rates at the same place.
    if (ButtonsInfo::arm2downPressing) {
        Turn(bucket, bucketRotation, kBucketMin, kBucketMax, dt, kBucketRate * s);
        const float b = bucketRotation;
        const float k = b > kBucketBend ? kBucketShafitRate : kBucketShafitBentRate;
        Turn(bucketShafit, bucketShafitRotation_, kBucketShafitMin, kBucketShafitMax, dt, -k * s);
        if (b < kBucketBend)
            bucketHolderRotation_ = bucketHolderRotation_ + dt * -kBucketHolderRate * s;
        Apply(bucketHolder, bucketHolderRotation_, kBucketHolderMin, kBucketHolderMax);
    }

    // The order matters: when the upper-body group ends its loop while a hinge button is held, the
    // second call sees the end clip and starts the loop again within the same step.
    if (AudioSource* source = audioSource.Get()) {
        BaseSound(*source);
        HingeSound(*source);
    }
}

void ExcivtorControllar::BaseSound(AudioSource& source) {
    if (ButtonsInfo::baseLeftPressing || ButtonsInfo::baseRightPressing ||
        ButtonsInfo::arm1downPressing || ButtonsInfo::arm1upPressing) {
        // The clip on the source tells whether a loop is already set up, which keeps held buttons
        // from restarting it every step. `end_` is set only by the group that started the loop, so
        // a group that joined a running loop plays no end sound when released.
        if (source.clip != armRotateClip) {
            source.loop = true;
            source.clip = armRotateClip;
            source.Play();
            end_ = true;
        }
    } else if (end_) {
        source.loop = false;
        source.Pause();
        source.clip = endClip;
        source.Play();
        end_ = false;
    }
}

// Works like the upper-body group, with `pause_` marking that this group started the loop. Leaving
// the end clip on the source is what lets the next press start the loop again, and clearing the
// mark makes the end sound start once per release.
void ExcivtorControllar::HingeSound(AudioSource& source) {
    if (ButtonsInfo::arm2downPressing || ButtonsInfo::arm2upPressing ||
        ButtonsInfo::bucketdownPressing || ButtonsInfo::bucketupPressing) {
        if (source.clip != armRotateClip) {
            source.loop = true;
            source.clip = armRotateClip;
            source.Play();
            pause_ = true;
        }
    } else if (pause_) {
        source.clip = nullptr;
        source.loop = false;
        source.Pause();
        source.clip = endClip;
        source.Play();
        pause_ = false;
    }
}
