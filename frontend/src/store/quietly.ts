/** For `catch`, where a failed refresh just leaves the old values. */
export function keepOldValues(): void {}
